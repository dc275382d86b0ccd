// The graph's resource manager over the asset catalogs: copies a model file (a text asset at
// "<prefix>/<name>") into the cache folder "<data folder>/<cache folder name>" and gives the graph
// its path and bytes from there.
//
// Invariants: the cache file is replaced whole (a temporary beside it, flushed, renamed), so a file
// that exists is a complete copy, and a kill mid-write leaves the old file or none, never a torn one
// counted as prepared. Names are checked to stay inside the cache folder. Main thread only.
#pragma once

#include <string>

#include "Platform/HandTracking/ResourceManager.h"
#include "Platform/Reflection/TypeBuilder.h"

namespace Lumeko::Modules::HandTracking {

class AddressableResourceManager : public Engine::HandTracking::ResourceManager {
 public:
  static inline const std::string _TAG = "AddressableResourceManager";
  static inline std::string _AssetBundlePath;
  static inline std::string _CachePathRoot;

  AddressableResourceManager(std::string catalogKeyPrefix, const std::string& cacheFolderName);

  // Fails with "Failed to load " + name + " from " + address when the catalogs have no such asset.
  Engine::Async::Task<> PrepareAssetAsync(std::string name, std::string uniqueKey, bool overwrite) override;
  using ResourceManager::PrepareAssetAsync;
  bool IsPrepared(const std::string& name) const override;
  std::string PathToResourceAsFile(const std::string& assetPath) override;
  bool GetResourceContents(const std::string& path, std::string& destination) override;

  // ArgumentException for a name that would leave the cache folder.
  static std::string GetCachePathFor(const std::string& assetName);
  static void ClearAllCacheFiles();
};
LUMEKO_REFLECTABLE(AddressableResourceManager);

}  // namespace Lumeko::Modules::HandTracking
