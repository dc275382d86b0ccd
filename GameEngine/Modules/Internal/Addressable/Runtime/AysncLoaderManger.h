// The per-frame loading service: asset loads, web downloads (new starts only while at most 4 are in
// flight) and Lua preloads (at most one merged per frame), and the Lua text cache. Main loop only.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GameEngine/Framework/Scripts/Base/Singletons/Singleton.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/ResourceAsyncOperation.h"
#include "Platform/Async/Task.h"

namespace Lumeko::Modules::Addressable {

// Work in flight, waiting downloads and both caches sit in public containers that outside code can
// read and change. Loads advance only while Update is being called, which Initialize arranges; the
// inherited Init step succeeds without starting anything.
class AysncLoaderManger : public Framework::Base::Singleton::Singleton<AysncLoaderManger> {
 public:
  using TextPtr = std::shared_ptr<Engine::Assets::TextAsset>;

  bool Init() override { return true; }
  // Hooks Update into the scheduler's per-frame event.
  Engine::Async::Task<> Initialize();
  void Dispose() override;
  void Update();

  // Looks at asset loads alone: queued or running downloads and Lua preloads do not make this
  // true.
  bool IsProsessRunning() const { return !processingAddressablesAsyncLoader.empty(); }
  std::shared_ptr<BaseAssetAsyncLoader> LoadAssetAsync(const std::string& address, Engine::Assets::AssetKind type);
  std::vector<std::shared_ptr<BaseAssetAsyncLoader>> LoadAssetsAsync(const std::vector<std::string>& addresses,
                                                                     Engine::Assets::AssetKind type);
  void ReleaseAsset(const std::shared_ptr<Engine::Assets::Asset>& asset);
  void ClearAssetsCache();
  Engine::Async::Task<> Cleanup();

  std::shared_ptr<ResourceWebRequester> DownloadWebResourceAsync(const std::string& url);
  std::shared_ptr<LuaAsyncLoader> LoadLuaAsync(const std::vector<std::string>& addresses);

  bool AddLuaCache(const std::string& address, TextPtr textAsset);
  TextPtr GetLuaCache(const std::string& address) const;
  // Despite the general name, this searches only the Lua text cache, so an asset held in
  // assetsCaching is not found here. Only the key is tested, not the pointer stored under it.
  bool IsAssetLoaded(const std::string& address) const { return luaCaching.contains(address); }
  void ReleaseLuas();
  // Appends without a duplicate check, whereas SetIgnoreModules replaces the whole list and drops
  // prefixes added earlier.
  static void AddIgnoreModules(const std::string& prefix) { ignoreClearModules.push_back(prefix); }
  static void SetIgnoreModules(std::vector<std::string> prefixes) { ignoreClearModules = std::move(prefixes); }
  void ClearCahingPre(const std::string& prefix);
  void ClearAssetsCacheExcludeLua();

  std::vector<std::shared_ptr<AddressablesAsyncLoader>> processingAddressablesAsyncLoader;
  std::deque<std::shared_ptr<ResourceWebRequester>> webRequesterQueue;
  std::vector<std::shared_ptr<ResourceWebRequester>> prosessingWebRequester;
  std::vector<std::shared_ptr<Engine::Assets::Asset>> assetsCaching;
  std::map<std::string, TextPtr> luaCaching;
  std::vector<std::shared_ptr<LuaAsyncLoader>> luaAsyncLoaders;
  // Static, so prefixes can be set before the singleton exists and do not end with it.
  static inline std::vector<std::string> ignoreClearModules;

 private:
  std::uint64_t updateId_ = 0;
};

}  // namespace Lumeko::Modules::Addressable
