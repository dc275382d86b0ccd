/*
 * Prepares a sub-app for launch and releases it at a switch. Preload applies cached module
 * updates, checks the sub-app's catalog and options, brings the shared module catalogs in line
 * with the new module list, loads the sub-app's own catalog, and finally preloads Lua and renews
 * its environment. Catalogs and Lua script roots are changed in pairs, so assets and scripts of a
 * module come from the same folder. CatalogKit::RetainCatalogs carries the module ids from one
 * launch to the next.
 */
#include "GameEngine/Framework/Scripts/Launch/Bundle/BundlePreloadingResLoader.h"

#include <algorithm>
#include <stdexcept>

#include "GameEngine/Framework/Packages/App/SubAppSystem/BuildInModulesCtrl.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/CacheModulesCtrl.h"
#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppManageUtil.h"
#include "GameEngine/Framework/Scripts/Base/Tools/CoroutineTool.h"
#include "GameEngine/Framework/Scripts/Launch/SpecialProjectCodes.h"
#include "GameEngine/Framework/Scripts/XLua/LuaScriptManager/LuaScriptPathManager.h"
#include "GameEngine/Framework/Scripts/XLua/LuaScriptManager/XLuaManager.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/CatalogKit.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Core/Resources.h"
#include "Platform/Core/RoutineAwaiter.h"
#include "Platform/Tween/TweenEngine.h"

namespace Lumeko::Framework::Launch {

using Modules::Addressable::CatalogKit;
using SubAppSys::SubAppManageUtil;
using XLuas::LuaScriptPathManager;
using XLuas::XLuaManager;

namespace {
std::shared_ptr<Log::ILog> Logger() {
  return Log::LogManager::GetTypeLogger("Lumeko.Framework.Launch.BundlePreloadingResLoader");
}

// A member that is missing, is not a list or also reports itself as a dictionary adds nothing.
// Entries that are not strings are skipped: ["A", 3, "B"] adds A and B.
void AddStrings(std::vector<std::string>& out, const LKJsonObject& options, const char* member) {
  const LKJsonObject* v = options.Find(member);
  const LKJsonList* list = v ? v->AsList() : nullptr;
  if (!list || !v->IsList() || v->IsDictionary()) return;
  for (const LKJsonObject& e : *list)
    if (auto s = e.AsString(); s && e.IsString()) out.push_back(*s);
}

void AddUnique(std::vector<std::string>& out, const std::string& s) {
  if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
}

// Keeps the first occurrence and the original order, which decides the order in which modules are
// loaded.
std::vector<std::string> Unique(const std::vector<std::string>& in) {
  std::vector<std::string> out;
  for (const auto& s : in) AddUnique(out, s);
  return out;
}

// The folder and archive flag of a required module; none for an id that is not one folder name.
std::optional<std::pair<std::string, bool>> ModuleFolder(const std::string& id) {
  // A built-in module brings its own root and archive flag and is not put through the id check.
  // Any other id becomes part of a path under the persistent data folder, so it is checked before
  // it is joined.
  if (auto m = ::Lumeko::App::BuildInModulesCtrl::GetBuildInModule(id)) return std::pair{m->ResourceRoot(), m->UseStreamingAssetsPath};
  if (!SubAppManageUtil::IsSafeModuleId(id)) return std::nullopt;
  return std::pair{SubAppManageUtil::Combine(SubAppManageUtil::Combine(SubAppManageUtil::PersistantDataPath,
                                                                       SubAppManageUtil::SUB_APP_FOLDER_NAME),
                                             id),
                   false};
}
}  // namespace

// The entry's own modules come first, so a default that it also lists keeps the earlier place:
// "Common", "Shop" gives Common, Shop, Framework.
std::vector<std::string> BundlePreloadingResLoader::ModuleList(const LKJsonObject& options) {
  std::vector<std::string> list;
  AddStrings(list, options, SpecialProjectCodes::ModuleCode);
  for (const char* m : SpecialProjectCodes::DefaultModules) list.push_back(m);
  return Unique(list);
}

std::vector<std::string> BundlePreloadingResLoader::AssetMapList(const LKJsonObject& options) {
  std::vector<std::string> list;
  AddStrings(list, options, SpecialProjectCodes::LuaAssetsCode);
  list.push_back(SpecialProjectCodes::DefaultAssetsMaps);
  return Unique(list);
}

Engine::Async::Task<> BundlePreloadingResLoader::Preload(std::shared_ptr<::Lumeko::App::SubApp> subApp) {
  std::vector<std::string> updated;
  // The ids are collected before the copy, while the cached and installed versions can still be
  // compared; the reload further down needs them.
  for (const auto& m : ::Lumeko::App::CacheModulesCtrl::CacheModules())
    if (m->CheckCache2UpdateVersion()) updated.push_back(m->SubappID);
  co_await ::Lumeko::App::CacheModulesCtrl::CheckCopyFromCacheAssetsAsync();

  bool archive = false;
  if (auto m = ::Lumeko::App::BuildInModulesCtrl::GetBuildInModule(subApp->Id)) archive = m->UseStreamingAssetsPath;
  const std::string ownCatalog =
      SubAppManageUtil::Combine(subApp->LaunchArgs.ResourceRoot, SubAppManageUtil::FILE_NAME_CATALOG);
  // This check and the two on the entry run before any catalog or script root changes, so a
  // sub-app rejected here leaves the previous ones in place. The cache copy above has already
  // happened by then.
  if (!SubAppManageUtil::FileExists(ownCatalog, archive)) {
    std::string message =
        "无法在路径:\"" + ownCatalog + "\"找到子包的catalog文件！子包寻址资源初始化失败！";
    Logger()->Error(message);
    // Going on would leave the sub-app without its assets and with the previous Lua environment.
    throw std::runtime_error(message);
  }
  if (!subApp->entry) throw std::runtime_error("子包没有入口: " + subApp->Id);
  const LKJsonObject& options = subApp->entry->options;
  if (!options.IsDictionary()) throw std::runtime_error("子包入口没有options: " + subApp->Id);

  const std::vector<std::string> modules = ModuleList(options);
  // Bound by reference, so the erase and insert below change the shared set itself.
  auto& retained = CatalogKit::RetainCatalogs;
  std::vector<std::string> loaded;
  for (const std::string& id : modules) {
    // A retained module already has its catalog and script root from an earlier launch.
    if (retained.contains(id)) continue;
    auto folder = ModuleFolder(id);
    if (!folder) {
      Logger()->Error("not a module id: \"" + id + "\"");
      // A module that cannot be resolved or has no catalog is logged and skipped; the launch goes
      // on without it, unlike a missing catalog of the sub-app itself.
      continue;
    }
    const std::string catalog = SubAppManageUtil::Combine(folder->first, SubAppManageUtil::FILE_NAME_CATALOG);
    if (!SubAppManageUtil::FileExists(catalog, folder->second)) {
      Logger()->Error("cannot find file:" + catalog);
      continue;
    }
    LuaScriptPathManager::Instance().UpdateLuaPath(folder->first, id, folder->second);
    co_await CatalogKit::LoadCatalog(catalog, id, folder->second);
    loaded.push_back(id);
  }
  // Collected first, because erasing from the set while iterating over it would invalidate the
  // iterator. With A and B retained and a new list of B and C, C is loaded, A is dropped, and B
  // and C remain.
  std::vector<std::string> dropped;
  for (const std::string& id : retained)
    if (std::find(modules.begin(), modules.end(), id) == modules.end()) dropped.push_back(id);
  for (const std::string& id : dropped) {
    CatalogKit::RemoveCatalog(id);
    LuaScriptPathManager::Instance().RemoveLuaPath(id);
    retained.erase(id);
  }
  // Only a catalog that loaded is kept, so a module installed later is tried again.
  for (const std::string& id : loaded) retained.insert(id);

  // The sub-app's own id is not added to the retained set here; UnloadAll removes its catalog and
  // script root.
  LuaScriptPathManager::Instance().UpdateLuaPath(subApp->LaunchArgs.ResourceRoot, subApp->Id, archive);
  co_await CatalogKit::LoadCatalog(ownCatalog, subApp->Id, archive);

  for (const std::string& id : updated) {
    // Only updated modules whose catalog is currently loaded need a reload. This also reaches
    // retained modules, which the loop above skipped and which would otherwise keep the catalog
    // from before the update.
    if (!CatalogKit::catalogDic().contains(id)) continue;
    CatalogKit::RemoveCatalog(id);
    LuaScriptPathManager::Instance().RemoveLuaPath(id);
    // An updated module is loaded from the persistent data folder with the archive flag off,
    // whatever root it had before.
    const std::string folder = SubAppManageUtil::Combine(
        SubAppManageUtil::Combine(SubAppManageUtil::PersistantDataPath, SubAppManageUtil::SUB_APP_FOLDER_NAME), id);
    co_await CatalogKit::LoadCatalogAsync(SubAppManageUtil::Combine(folder, SubAppManageUtil::FILE_NAME_CATALOG), id);
    LuaScriptPathManager::Instance().UpdateLuaPath(folder, id, false);
  }

  // Runs the Lua preload as a routine on CoroutineTool and waits for it; a false result ends the
  // launch before the running Lua environment is touched.
  if (!co_await Engine::RoutineAwaiter(*Base::Tools::CoroutineTool::Instance(),
                                       XLuaManager::ReCacheLua(AssetMapList(options))))
    throw std::runtime_error("the Lua preload did not complete");

  // On a relaunch the old environment is fully disposed before a new one starts. The instance is
  // fetched again afterwards so that the pointer from before the disposal is not reused, and
  // InitLuaEnv comes before OnInit.
  if (XLuaManager::IsInit) {
    XLuaManager* manager = XLuaManager::Instance();
    co_await manager->DisposeAsync();
    manager = XLuaManager::Instance();
    manager->InitLuaEnv();
    manager->OnInit();
  } else {
    // Called only for its effect of bringing up the manager; the result is not needed.
    XLuaManager::Instance();
  }
}

// Releases only what belongs to this sub-app. Module catalogs stay loaded, since only the next
// Preload knows which of them are still wanted.
Engine::Async::Task<> BundlePreloadingResLoader::UnloadAll(std::shared_ptr<::Lumeko::App::SubApp> subApp) {
  Engine::Tweening::TweenEngine::Clear();
  CatalogKit::RemoveCatalog(subApp->Id);
  LuaScriptPathManager::Instance().RemoveLuaPath(subApp->Id);
  // What only the released sub-app's unreachable script objects still held goes before the next launch.
  Engine::Async::TaskCompletionSource<> unloaded;
  // Turns the completion callback into something the coroutine can await. The callback holds its
  // own copy of the completion source, and the function finishes only once the unload has reported
  // back.
  Engine::Resources::UnloadUnusedAssets()->AddCompleted([unloaded](Engine::AsyncOperation&) { unloaded.TrySetResult(); });
  co_await unloaded.GetTask();
}

}  // namespace Lumeko::Framework::Launch
