// Named constants of the asset module, and the two app-configuration texts it exposes.
#pragma once

#include <string>

namespace Lumeko::Modules::Addressable {

struct AddressableConfig {
  static constexpr const char* FrameWorkTarget = "Framework";
  static constexpr const char* CommonTarget = "Common";
  static constexpr const char* ReleaseProfileName = "KV2_Release";
  static constexpr const char* CatalogFileName = "catalog_ab.json";
  static constexpr bool isModPacked = true;
  static constexpr const char* AssetBundlesFolderName = "AssetBundles";
  static constexpr const char* AssetBundleSuffix = ".assetbundle";
  static constexpr const char* AssetsFolderName = "AssetsPackage";
  static constexpr const char* AssetsPathMapFileName = "AssetsMap.bytes";

  // The application configuration's "project_name" and "moduleName" ("" when unset).
  static std::string ProjectTarget();
  static std::string ModuleTarget();
};

// Built by the preloader: a sub-app id and the full path of its catalog.
struct CatalogLoaderInfo {
  std::string id;
  std::string path;
};

}  // namespace Lumeko::Modules::Addressable
