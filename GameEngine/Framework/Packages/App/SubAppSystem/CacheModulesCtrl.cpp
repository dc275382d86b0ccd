/*
 * Keeps the process-wide list of registered staged modules and starts the apply step of
 * CacheModule in two separate ways. The directory pass takes its names from the folders on disk
 * and never consults the list; the asynchronous pass walks the list alone. The list has no lock,
 * so its users must not run at the same time on different threads.
 */
#include "GameEngine/Framework/Packages/App/SubAppSystem/CacheModulesCtrl.h"

#include <algorithm>
#include <filesystem>

#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppManageUtil.h"

namespace fs = std::filesystem;

namespace Lumeko::App {

using SubAppSys::SubAppManageUtil;

namespace {
// Built at the first call, so registration works even from another file's static initialisation.
std::vector<std::shared_ptr<CacheModule>>& List() {
  static std::vector<std::shared_ptr<CacheModule>> l;
  return l;
}
std::shared_ptr<Log::ILog> Logger() { return Log::LogManager::GetTypeLogger("Lumeko.SubAppSys.CacheModulesCtrl"); }
std::shared_ptr<CacheModule> Make(const std::string& id) {
  auto m = std::make_shared<CacheModule>();
  m->SubappID = id;
  m->FolderName = id;
  return m;
}
}  // namespace

const std::vector<std::shared_ptr<CacheModule>>& CacheModulesCtrl::CacheModules() { return List(); }

void CacheModulesCtrl::AddCacheModules(const std::vector<std::string>& ids) {
  for (const auto& id : ids) AddCacheModule(id);
}
void CacheModulesCtrl::AddCacheModule(const std::string& id) {
  if (!SubAppManageUtil::IsSafeModuleId(id)) {
    Logger()->Error("AddCacheModule: not a module id: " + id);
    return;
  }
  // A second registration of an id is dropped; the first object and its place in the order stay.
  if (!IsCacheModule(id)) List().push_back(Make(id));
}
void CacheModulesCtrl::RemoveCacheModules(const std::vector<std::string>& ids) {
  for (const auto& id : ids) RemoveCacheModule(id);
}
void CacheModulesCtrl::RemoveCacheModule(const std::string& id) {
  auto& l = List();
  l.erase(std::remove_if(l.begin(), l.end(), [&](const auto& m) { return m->SubappID == id; }), l.end());
}
std::shared_ptr<CacheModule> CacheModulesCtrl::GetCacheModule(const std::string& supAppId) {
  for (const auto& m : List())
    if (m->SubappID == supAppId) return m;
  return nullptr;
}

void CacheModulesCtrl::CheckCopyFromCacheDirs() {
  Logger()->Debug("try CheckCopyFromCacheDirsAsync");
  const std::string root = SubAppManageUtil::SubAppCachePath();
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return;
  // Names are collected first because applying an update deletes its folder, which would change
  // the directory under a running iterator.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(root))
    if (e.is_directory()) names.push_back(e.path().filename().string());
  for (const auto& name : names) {
    if (!SubAppManageUtil::IsSafeModuleId(name)) continue;
    CacheModule m = *Make(name);
    if (m.CheckCache2UpdateVersion()) m.TryCopyFromCacheAssetsFolderTask();
    else Logger()->Info("staged update of " + name + " is not complete; left in place");
  }
}

Engine::Async::Task<> CacheModulesCtrl::CheckCopyFromCacheAssetsAsync() {
  Logger()->Info("try CheckCopyFromCacheAssetsAsync");
  // Other code may add or remove modules while a co_await is suspended. The copy keeps the loop's
  // iterators valid, and its shared pointers keep removed modules alive until the pass ends.
  auto copy = List();
  for (const auto& m : copy) co_await m->CheckCopyFromCacheAssetsAsync();
}

void CacheModulesCtrl::ResetForTests() { List().clear(); }

}  // namespace Lumeko::App
