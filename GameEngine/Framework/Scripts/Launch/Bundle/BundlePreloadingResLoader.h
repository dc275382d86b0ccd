// Makes a sub-app ready: catalogs and script roots of it and its modules, Lua preloads, a fresh Lua
// environment; and releases its own catalog and script root at a switch.
//
// Module catalogs are kept between launches (CatalogKit::RetainCatalogs) while the next sub-apps still
// list them; only a catalog that did load is kept. A sub-app without its own catalog fails to start.
#pragma once

#include "GameEngine/Framework/Packages/SubAppSys/Runtime/ISubAppResPreloader.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/SubApp.h"

namespace Lumeko::Framework::Launch {

class BundlePreloadingResLoader : public ::Lumeko::App::ISubAppResPreloader {
 public:
  Engine::Async::Task<> Preload(std::shared_ptr<::Lumeko::App::SubApp> subApp) override;
  Engine::Async::Task<> UnloadAll(std::shared_ptr<::Lumeko::App::SubApp> subApp) override;

  // The module list of an entry: its "Modules" strings, then "Framework" and "Common", no repeats.
  static std::vector<std::string> ModuleList(const LKJsonObject& options);
  // Its "AssetsMaps" strings, then the default asset map, no repeats.
  static std::vector<std::string> AssetMapList(const LKJsonObject& options);
};

}  // namespace Lumeko::Framework::Launch
