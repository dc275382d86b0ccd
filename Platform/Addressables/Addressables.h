// The catalog system's facade: locators added and removed at run time, the internal-id hook, typed
// single and multi-address loads, scene loads, release, and the resource manager's operation cache.
//
// Invariants:
//  - Main thread only. Loads begin at once and finish at the next main-loop drain, or earlier through
//    WaitForCompletion on the calling thread.
//  - Single loads of one location as one kind share one cached operation; each load adds a reference.
//  - The hook is called for every location (bundles included) just before it is loaded; an id that then
//    resolves outside the registered folders and the archive fails the load with a logged error.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Addressables/AsyncOperationHandle.h"
#include "Platform/Addressables/IResourceLocator.h"
#include "Platform/Addressables/IResourceProvider.h"
#include "Platform/Core/SceneManager.h"

namespace Engine::Addressables {

// How the locations of several keys are combined.
enum class MergeMode { None = 0, UseFirst = 0, Union = 1, Intersection = 2 };

using InternalIdTransform = std::string (*)(const ResourceLocation& location);

class ResourceManager {
 public:
  // Providers, one per id (a repeated id is not added again); true when added.
  static bool AddProvider(IResourceProvider* provider);
  static bool HasProvider(const IResourceProvider* provider);
  static std::vector<IResourceProvider*> ResourceProviders();
  // The live cached asset operations, in creation order.
  static std::vector<AsyncOperationHandle> AssetOperations();
  static std::size_t AssetOperationCount();
  // The id a location is loaded from: the hook's answer, or the location's own id.
  static std::string TransformInternalId(const ResourceLocation& location);
};

class Addressables {
 public:
  static InternalIdTransform InternalIdTransformFunc();
  static void SetInternalIdTransformFunc(InternalIdTransform fn);

  static void AddResourceLocator(std::shared_ptr<IResourceLocator> locator);
  static bool RemoveResourceLocator(const std::shared_ptr<IResourceLocator>& locator);
  static std::vector<std::shared_ptr<IResourceLocator>> ResourceLocators();

  // Reads a catalog file (through ContentFiles), adds its providers and its locator; the handle's
  // Locator() is the new locator.
  static AsyncOperationHandle LoadContentCatalogAsync(const std::string& path, const std::string& providerSuffix = {});
  // A finished operation carrying `locator` (an await that resumes on the main loop).
  static AsyncOperationHandle ResolvedLocatorOperation(std::shared_ptr<IResourceLocator> locator);

  // Every location of `key` of `type`, restricted to locators of `appId` when it is non-empty.
  static bool Locate(std::string_view key, Assets::AssetKind type, std::vector<LocationPtr>& out,
                     std::string_view appId = {});
  // The first location of `key` that a registered provider can load as `type`; null when none.
  static LocationPtr GetResourceLocation(std::string_view key, Assets::AssetKind type, std::string_view appId = {});

  static AsyncOperationHandle LoadAssetAsync(std::string_view key, Assets::AssetKind type);
  static AsyncOperationHandle LoadAssetAsync(const LocationPtr& location, Assets::AssetKind type);
  template <class T>
  static TypedHandle<T> LoadAssetAsync(std::string_view key) {
    return TypedHandle<T>(LoadAssetAsync(key, T::kKind));
  }
  // Loads the merged locations of `keys`; `perAsset` is called for each loaded object, in order.
  static AsyncOperationHandle LoadAssetsAsync(const std::vector<std::string>& keys,
                                              std::function<void(const std::shared_ptr<Assets::Asset>&)> perAsset,
                                              MergeMode mode, Assets::AssetKind type);

  static AsyncOperationHandle LoadSceneAsync(std::string_view key,
                                             SceneManagement::LoadSceneMode mode = SceneManagement::LoadSceneMode::Single,
                                             bool activateOnLoad = true, int priority = 100);

  static void Release(const AsyncOperationHandle& handle) { handle.Release(); }
  // Releases the operation that loaded `asset`; false when none did.
  static bool Release(const Assets::Asset* asset);

  // Forgets locators, providers, operations and the hook (tests).
  static void Reset();
};

}  // namespace Engine::Addressables
