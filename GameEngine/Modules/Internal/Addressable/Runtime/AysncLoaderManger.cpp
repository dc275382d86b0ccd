/*
 * Drives asset loaders, web requests and Lua preloads from one Update per scheduler tick. The load
 * methods queue an object and hand it back at once; Update advances it, stores asset and Lua
 * results in their caches and drops finished work from its lists. Initialize must have subscribed
 * Update for this to happen by itself. The lists have no lock, so calls belong on the loop that
 * runs Update.
 */
#include "GameEngine/Modules/Internal/Addressable/Runtime/AysncLoaderManger.h"

#include "GameEngine/Framework/Scripts/Base/Scheduler/Scheduler.h"
#include "Platform/Addressables/Addressables.h"
#include "Platform/Async/Awaiters.h"
#include "Platform/Log/Debug.h"

namespace Lumeko::Modules::Addressable {

namespace AA = Engine::Addressables;

Engine::Async::Task<> AysncLoaderManger::Initialize() {
  if (!updateId_) {
    // The registry may drop the service while the scheduler still holds the subscription.
    std::weak_ptr<AysncLoaderManger> weak;
    // Only the registered instance can be watched through a weak pointer. Any other object is
    // called through the raw pointer, so its subscription must be removed before it is destroyed.
    // The owned flag is fixed at subscription because an expired pointer later looks the same as
    // one never set.
    if (HasInstance() && &Instance() == this) weak = InstancePtr();
    updateId_ = Framework::Schedulers::Scheduler::Instance()->AddUpdateEvent([this, weak, owned = !weak.expired()] {
      if (!owned) return Update();
      if (auto self = weak.lock()) self->Update();
    });
  }
  co_return;
}

void AysncLoaderManger::Dispose() {
  if (updateId_ && Framework::Schedulers::Scheduler::HasInstance())
    Framework::Schedulers::Scheduler::Instance()->RemoveUpdateEvent(updateId_);
  // A zero id lets Initialize subscribe again.
  updateId_ = 0;
}

void AysncLoaderManger::Update() {
  // 1. Asset loaders: every one advances; any number may finish.
  for (std::size_t i = processingAddressablesAsyncLoader.size(); i-- > 0;) {
    // The copied pointer keeps the loader alive past the erase. Walking backwards means an erase
    // shifts only loaders already visited: with three, removing index 1 still leaves index 0 to
    // come.
    auto loader = processingAddressablesAsyncLoader[i];
    loader->Update();
    if (loader->IsDone()) {
      // A loader that finished without an asset leaves the list and caches nothing.
      if (loader->asset) assetsCaching.push_back(loader->asset);
      processingAddressablesAsyncLoader.erase(processingAddressablesAsyncLoader.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  // 2. Web requests: finished ones leave; the queue starts whole only while at most 4 are in flight.
  for (std::size_t i = prosessingWebRequester.size(); i-- > 0;) {
    auto r = prosessingWebRequester[i];
    r->Update();
    if (r->IsDone()) prosessingWebRequester.erase(prosessingWebRequester.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // The limit gates the start, not the total: with 4 in flight and 10 queued, all 10 start and 14
  // run; the next queued request then waits until 4 or fewer remain.
  if (prosessingWebRequester.size() <= 4) {
    while (!webRequesterQueue.empty()) {
      auto r = webRequesterQueue.front();
      webRequesterQueue.pop_front();
      r->Start();
      prosessingWebRequester.push_back(std::move(r));
    }
  }
  // 3. Lua preloads: at most one batch merges per frame.
  for (std::size_t i = luaAsyncLoaders.size(); i-- > 0;) {
    auto loader = luaAsyncLoaders[i];
    loader->Update();
    if (!loader->IsDone()) continue;
    // emplace does not overwrite, so a text already cached under an address stays.
    for (auto& [address, text] : loader->luaAssets) luaCaching.emplace(address, text);
    loader->Dispose();
    luaAsyncLoaders.erase(luaAsyncLoaders.begin() + static_cast<std::ptrdiff_t>(i));
    // Loaders at lower indexes are not even updated this frame; they get their turn on the next.
    break;
  }
}

std::shared_ptr<BaseAssetAsyncLoader> AysncLoaderManger::LoadAssetAsync(const std::string& address,
                                                                        Engine::Assets::AssetKind type) {
  auto loader = AddressablesAsyncLoader::Get();
  processingAddressablesAsyncLoader.push_back(loader);
  loader->Init(address, type);
  return loader;
}

std::vector<std::shared_ptr<BaseAssetAsyncLoader>> AysncLoaderManger::LoadAssetsAsync(const std::vector<std::string>& addresses,
                                                                                      Engine::Assets::AssetKind type) {
  std::vector<std::shared_ptr<BaseAssetAsyncLoader>> out;
  for (const auto& a : addresses) out.push_back(LoadAssetAsync(a, type));
  return out;
}

void AysncLoaderManger::ReleaseAsset(const std::shared_ptr<Engine::Assets::Asset>& asset) {
  // Removes one occurrence only: an asset loaded twice is cached twice, and each call gives back
  // one reference.
  if (auto it = std::find(assetsCaching.begin(), assetsCaching.end(), asset); it != assetsCaching.end())
    assetsCaching.erase(it);
  AA::Addressables::Release(asset.get());
}

void AysncLoaderManger::ClearAssetsCache() {
  auto all = std::move(assetsCaching);
  assetsCaching.clear();
  for (auto& a : all) AA::Addressables::Release(a.get());
}

// Waits frame by frame until no work is running, so no loader can add an asset after the cache is
// emptied. It depends on Update still being called; after Dispose, pending work would no longer
// advance.
Engine::Async::Task<> AysncLoaderManger::Cleanup() {
  while (IsProsessRunning()) co_await Engine::Async::YieldAwaiter{};
  ClearAssetsCache();
}

std::shared_ptr<ResourceWebRequester> AysncLoaderManger::DownloadWebResourceAsync(const std::string& url) {
  auto r = ResourceWebRequester::Get();
  // The url doubles as the request's name. Nothing is sent here: Update starts the request when it
  // empties the queue.
  r->Init(url, url, std::make_shared<Engine::Net::DownloadHandlerBuffer>(), true);
  webRequesterQueue.push_back(r);
  return r;
}

std::shared_ptr<LuaAsyncLoader> AysncLoaderManger::LoadLuaAsync(const std::vector<std::string>& addresses) {
  auto loader = LuaAsyncLoader::Get();
  loader->Init(addresses);
  luaAsyncLoaders.push_back(loader);
  return loader;
}

// Takes over the caller's reference: a duplicate address releases the passed text and returns
// false, leaving the cached one in place.
bool AysncLoaderManger::AddLuaCache(const std::string& address, TextPtr textAsset) {
  if (luaCaching.contains(address)) {
    AA::Addressables::Release(textAsset.get());
    return false;
  }
  luaCaching.emplace(address, std::move(textAsset));
  return true;
}

AysncLoaderManger::TextPtr AysncLoaderManger::GetLuaCache(const std::string& address) const {
  // Addresses without the case-sensitive text "Assets" are turned away before the lookup. Null can
  // also mean that the entry exists but its preload failed.
  if (address.find("Assets") == std::string::npos) return nullptr;
  auto it = luaCaching.find(address);
  return it == luaCaching.end() ? nullptr : it->second;
}

void AysncLoaderManger::ReleaseLuas() {
  // Refused while a preload is pending, since its later merge would fill the cache again.
  if (!luaAsyncLoaders.empty()) {
    Engine::Debug::LogError("正在预加载Lua..不能进行销毁..");
    return;
  }
  auto all = std::move(luaCaching);
  luaCaching = {};
  // A failed preload left an empty entry: there is nothing to release for it.
  for (auto& [address, text] : all)
    if (text) AA::Addressables::Release(text.get());
}

void AysncLoaderManger::ClearCahingPre(const std::string& prefix) {
  if (std::find(ignoreClearModules.begin(), ignoreClearModules.end(), prefix) == ignoreClearModules.end()) return;
  std::vector<std::string> keys;
  for (auto& [k, v] : luaCaching)
    if (k.starts_with(prefix)) keys.push_back(k);
  for (auto& k : keys) luaCaching.erase(k);
}

void AysncLoaderManger::ClearAssetsCacheExcludeLua() {
  std::vector<std::string> keys;
  // Looks at the Lua cache alone: "Assets/x.lua.bytes" stays, "Assets/x.txt" is dropped, and
  // assetsCaching is untouched.
  for (auto& [k, v] : luaCaching)
    if (!k.ends_with(".lua.bytes")) keys.push_back(k);
  for (auto& k : keys) luaCaching.erase(k);
}

}  // namespace Lumeko::Modules::Addressable
