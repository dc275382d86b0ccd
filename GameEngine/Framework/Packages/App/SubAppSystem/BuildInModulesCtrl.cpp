/*
 * Holds the list of built-in modules and drives their copy-out at start-up. Initialize rebuilds
 * the list from three fixed entries and the configured ids, then runs the copy check over the
 * modules marked for launch. Lookups walk the same list in the order of registration, and nothing
 * here locks it.
 */
#include "GameEngine/Framework/Packages/App/SubAppSystem/BuildInModulesCtrl.h"

#include "GameEngine/Framework/Packages/App/Info/AppConfig.h"
#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppManageUtil.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostJson.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/OpenProtocol.h"

namespace Lumeko::App {

using SubAppSys::SubAppManageUtil;

namespace {
// Built on first use, so it does not depend on the order in which static objects of different
// source files are initialized.
std::vector<std::shared_ptr<BuildInModule>>& Registry() {
  static std::vector<std::shared_ptr<BuildInModule>> r;
  return r;
}
std::shared_ptr<Log::ILog> Logger() { return Log::LogManager::GetTypeLogger("Lumeko.SubAppSys.BuildInModulesCtrl"); }
void Register(std::string id, std::string folder, bool launchCopy) {
  auto m = std::make_shared<BuildInModule>();
  m->SubappID = std::move(id);
  m->FolderName = std::move(folder);
  m->IsLaunchCopy = launchCopy;
  Registry().push_back(std::move(m));
}
}  // namespace

void BuildInModulesCtrl::Initialize() {
  SubAppManageUtil::CheckInit();
  auto config = App::AppConfig::config();
  std::vector<std::string> configured = config->GetCocosArray<std::string>("BUILD_IN_MODULE");
  // When this is false the configured modules are still registered, but the launch loop skips them
  // and they keep reading from the archive. The three fixed ones are checked either way.
  bool copy = config->GetBoolean("isCopyBuildInModule", true);
  // The configuration is read before this, so a throw there keeps the old list; clearing makes a
  // repeated call rebuild the list and not append to it.
  Registry().clear();
  Register("Main", std::string(SubAppManageUtil::SUB_APP_FOLDER_NAME) + "/" + SubAppManageUtil::MAIN_FOLDER_NAME, true);
  Register("Framework", std::string(SubAppManageUtil::FRAMEWORK_FOLDER_NAME) + "/Framework", true);
  Register("Common", std::string(SubAppManageUtil::SUB_APP_FOLDER_NAME) + "/" + SubAppManageUtil::COMMON_FOLDER_NAME, true);
  for (const std::string& id : configured) {
    if (id.empty()) continue;
    // The id becomes part of a folder path below, so a refused one is logged and skipped while the
    // rest still register.
    if (!SubAppManageUtil::IsSafeModuleId(id)) {
      Logger()->Error("BUILD_IN_MODULE: not a module id: " + id);
      continue;
    }
    Register(id, std::string(SubAppManageUtil::SUB_APP_FOLDER_NAME) + "/" + id, copy);
  }
  // Compares by revision: a module is copied again whenever its persistent revision differs from
  // the archive's, even if its version is higher.
  CheckCopyFromStreamingAssets(true, true);
}

void BuildInModulesCtrl::CheckCopyFromStreamingAssets(bool isCheck, bool isRevision) {
  Logger()->Info(std::string("try CheckCopyFromStreamingAssets isCheck:") + (isCheck ? "True" : "False") +
                 " isRevision:" + (isRevision ? "True" : "False"));
  for (const auto& m : Registry())
    if (m->IsLaunchCopy) m->CheckCopyFromStreamingAssets(isCheck, isRevision);
}

// The first match wins, so a configured id "Main" would be hidden behind the fixed entry.
std::shared_ptr<BuildInModule> BuildInModulesCtrl::GetBuildInModule(const std::string& supAppId) {
  for (const auto& m : Registry())
    if (m->SubappID == supAppId) return m;
  return nullptr;
}

bool BuildInModulesCtrl::GetIsSupportBundle() {
  // The host answers text ("True") as often as a JSON boolean: the facades' one bool view reads both.
  auto [ok, data] = Modules::Native::OpenProtocol::Invoke("util/supportBundle");
  return ok && Modules::Native::HostJson::AsBool(data);
}

// This is the live list, not a snapshot: Initialize changes it under a caller that is still
// iterating.
const std::vector<std::shared_ptr<BuildInModule>>& BuildInModulesCtrl::Modules() { return Registry(); }
void BuildInModulesCtrl::ResetForTests() { Registry().clear(); }
void BuildInModulesCtrl::AddForTests(std::shared_ptr<BuildInModule> module) { Registry().push_back(std::move(module)); }

}  // namespace Lumeko::App
