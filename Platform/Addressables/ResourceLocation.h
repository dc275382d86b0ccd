// One location of the catalog system: what to load (internal id), with which provider, as which kind,
// after which dependencies (bundles), with which request data.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/Assets/Asset.h"

namespace Engine::Addressables {

class IResourceProvider;

// The data a location carries for its provider. Only bundle locations carry AssetBundleRequestOptions.
class LocationData {
 public:
  virtual ~LocationData() = default;
};

class AssetBundleRequestOptions : public LocationData {
 public:
  std::string bundleName;
};

struct ResourceLocation {
  std::string primaryKey;
  std::string internalId;
  std::string providerId;
  Assets::AssetKind resourceType = Assets::AssetKind::Object;
  std::shared_ptr<LocationData> data;
  std::vector<std::shared_ptr<ResourceLocation>> dependencies;
  // The fixed provider named by providerId (catalogs name only fixed providers).
  IResourceProvider* provider = nullptr;

  template <class T>
  const T* Data() const { return dynamic_cast<const T*>(data.get()); }
};

using LocationPtr = std::shared_ptr<ResourceLocation>;

}  // namespace Engine::Addressables
