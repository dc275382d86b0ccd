// The registry of loaded sub-app catalogs (one per sub-app id) and the "#id#" marker rewrite.
//
// Invariants: an id is in catalogDic exactly when it is in the load-path table; the maps are filled on
// the main loop after the locator was added; a load that finds its id registered when it resumes removes
// its own locator again, so no locator is left without an entry. Main loop only.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "GameEngine/Modules/Internal/Addressable/Runtime/ICustomIdTransormer.h"
#include "Platform/Addressables/IResourceLocator.h"
#include "Platform/Async/Task.h"

namespace Lumeko::Modules::Addressable {

class CatalogKit : public ICustomIdTransormer {
 public:
  using LocatorPtr = std::shared_ptr<Engine::Addressables::IResourceLocator>;

  // Registers a CatalogKit as id transformer, reads "allowLegacyCode" (default true), and hands the
  // JSON readers and the package archive to the catalog system.
  static void Initialize();

  static Engine::Async::Task<LocatorPtr> LoadCatalog(std::string path, std::string id, bool archive);
  static Engine::Async::Task<LocatorPtr> LoadCatalogAsync(std::string path, std::string id);
  static bool RemoveCatalog(const std::string& id);
  static bool HasCatelog(const std::string& id);
  static const std::map<std::string, LocatorPtr>& catalogDic();

  std::string Transform(const Engine::Addressables::ResourceLocation& location) override;

  // The directory a catalog path records: the directory part, with "file:/" widened to "file:///".
  static std::string DirectoryOf(const std::string& path);
  // The legacy rewrite of "#Common#/(framework|module|kv2_)" to "#Framework#/..." for ".bundle" ids.
  static std::string LegacyLoadRewrite(const std::string& internalId);

  static inline bool allowLegacyCode = false;
  static inline std::set<std::string> RetainCatalogs;
  // A second id -> folder table, consulted after the loaded catalogs; filled by nothing in the system.
  static std::map<std::string, std::string>& custormPathDic();

  static void ResetForTests();
};

}  // namespace Lumeko::Modules::Addressable
