// The fixed resource providers. Catalogs name them by id; no provider is ever made from a name read out of
// a catalog other than these.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/Addressables/ResourceLocation.h"

namespace Engine::Addressables {

class IResourceProvider {
 public:
  virtual ~IResourceProvider() = default;
  virtual const std::string& ProviderId() const = 0;
  virtual bool CanProvide(Assets::AssetKind type, const ResourceLocation& location) const = 0;
  // Loads `location` (already rewritten to `internalId`) as `type`; `dependencies` are the loaded
  // dependency objects in order. Throws on failure.
  virtual std::shared_ptr<Assets::Asset> Provide(const ResourceLocation& location, const std::string& internalId,
                                                 Assets::AssetKind type,
                                                 const std::vector<std::shared_ptr<Assets::Asset>>& dependencies) const = 0;

  // The fixed provider with this id, or null.
  static IResourceProvider* Fixed(const std::string& providerId);
  static std::vector<std::string> FixedIds();
};

inline constexpr const char* kAssetBundleProvider = "AssetBundleProvider";
inline constexpr const char* kBundledAssetProvider = "BundledAssetProvider";
inline constexpr const char* kSceneProvider = "SceneProvider";

}  // namespace Engine::Addressables
