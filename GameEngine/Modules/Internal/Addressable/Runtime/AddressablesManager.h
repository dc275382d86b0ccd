// The tracked asset manager: loads by address from the loaded catalogs, one tracked handle per address
// or address group, released with their scene, on request or all at once. Main loop only.
//
// Scene paths are the engine scene's path (its address when loaded by address), lower-cased.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GameEngine/Modules/Internal/Addressable/Runtime/AddressableAsset.h"
#include "Platform/Addressables/Addressables.h"
#include "Platform/Assets/Sprite.h"

namespace Lumeko::Modules::Addressable {

class AddressablesManager {
 public:
  using Handle = Engine::Addressables::AsyncOperationHandle;
  using Kind = Engine::Assets::AssetKind;
  using AssetPtr = std::shared_ptr<Engine::Assets::Asset>;
  using MergeMode = Engine::Addressables::MergeMode;

  static void Initialize();
  static void ClearUp();

  static Handle LoadAssetAsync(const std::string& address, Kind type, LoadType lifetime = LoadType::Follow);
  template <class T>
  static Engine::Addressables::TypedHandle<T> LoadAssetAsync(const std::string& address, LoadType lifetime = LoadType::Follow) {
    return LoadAssetAsync(address, T::kKind, lifetime).template Convert<T>();
  }
  // Blocking: the loaded object, or null.
  static AssetPtr LoadAsset(const std::string& address, Kind type, LoadType lifetime = LoadType::Follow);
  static std::shared_ptr<Engine::Assets::Sprite> GetSprite(const std::string& address);

  static Handle LoadAssetsAsync(const std::vector<std::string>& addresses, std::function<void(const AssetPtr&)> callback,
                                Kind type, MergeMode mode = MergeMode::Intersection, LoadType lifetime = LoadType::Follow);
  // Blocking: the loaded list, or nothing.
  static std::optional<std::vector<AssetPtr>> LoadAssets(const std::vector<std::string>& addresses,
                                                         std::function<void(const AssetPtr&)> callback, Kind type,
                                                         MergeMode mode = MergeMode::Intersection,
                                                         LoadType lifetime = LoadType::Follow);

  static void UnLoadAsset(const std::string& key);
  static void UnLoadAssets(const std::vector<std::string>& keys);
  static void UnloadFollowSceneAssets();
  static void UnloadManualAssets() { UnloadAssets(LoadType::Manual); }
  static void UnloadAssets(LoadType lifetime);
  static void UnloadAllAsset();

  static Handle LoadSceneAsync(const std::string& address,
                               Engine::SceneManagement::LoadSceneMode mode = Engine::SceneManagement::LoadSceneMode::Single,
                               bool activateOnLoad = true, int priority = 100);

  static std::vector<Handle> GetAllAsyncOperationHandles();
  static void ReleaseAsyncOperationHandles(const std::vector<Handle>& handles);

  static bool IsAssetBundleExist(const std::string& address);
  static Engine::Addressables::LocationPtr LoadResourceLocation(const std::string& address, Kind type,
                                                                const std::string& appId = {});

  // The key of a multi-address load: the addresses joined with ",".
  static std::string FormatKey(const std::vector<std::string>& addresses);
  static const std::map<std::string, std::shared_ptr<AddressableAsset>>& assetHandles();
  static const std::string& activeScenePath();
  static bool isNotAwaked();
  static void ResetForTests();
};

}  // namespace Lumeko::Modules::Addressable
