// The members of SubAppSysUtility that need the module store: entry and exit stamps, built-in copies.
#include <exception>

#include "GameEngine/Framework/Packages/App/SubAppSystem/BuildInModulesCtrl.h"
#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Host/SubAppInfo.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppSysUtility.h"
#include "GameEngine/Framework/Scripts/Utilities/TimeUtilities.h"

namespace Lumeko::SubAppSys {

namespace {

std::shared_ptr<Log::ILog> Logger() { return Log::LogManager::GetTypeLogger("Lumeko.Modules.SubAppSys.SubAppSysUtility"); }

// A switch must go on whatever the host's list holds, so a stamp only logs what went wrong.
void Stamp(const std::optional<std::string>& moduleId, const std::string& record) {
  try {
    // Only a null id is replaced by the current module; an empty text stays as given. If the id is
    // still null or empty, SetSubModuleInfo returns false and nothing is written.
    std::optional<std::string> id = moduleId ? moduleId : SubAppInfo::CurrentModuleKey;
    if (id && App::BuildInModulesCtrl::IsBuildInModule(*id)) return;
    SubAppSysUtility::SetSubModuleInfo(id, record);
  } catch (const std::exception& e) {
    Logger()->Error(std::string("module stamp not written: ") + e.what());
  }
}

}  // namespace

void SubAppSysUtility::ModuleEnter(const std::optional<std::string>& moduleId) {
  std::string now = std::to_string(Framework::Utilities::TimeUtilities::GetUtcNowTimeStamp());
  // The time is made of digits alone, so it can be joined into the JSON text without escaping. It
  // is quoted because record values are texts, for example {"timestamp":"123","isOpen":"1"}.
  Stamp(moduleId, R"({"timestamp":")" + now + R"(","isOpen":"1"})");
}

// The exit record carries no timestamp and no parent, so the merge touches the module's own record
// only.
void SubAppSysUtility::ModuleExit(const std::optional<std::string>& moduleId) { Stamp(moduleId, R"({"isOpen":"0"})"); }

bool SubAppSysUtility::IsNeedCopyBuildInModule(const std::string& moduleId) {
  auto module = App::BuildInModulesCtrl::GetBuildInModule(moduleId);
  // A copy is needed while a built-in module still runs from the streaming assets and its version
  // check fails. The null test must come first, as ids that are not built in give no module.
  return module && module->UseStreamingAssetsPath && !module->CheckPer2SteamVersion(true, true);
}

// Answers true when nothing had to be copied, so true means no copy is outstanding and not that
// one was made. The parameters are taken by value because the coroutine may resume after the
// caller's arguments are gone.
Engine::Async::Task<bool> SubAppSysUtility::CopyBuildInModule(std::optional<std::string> moduleId,
                                                              std::function<void(bool)> onComplete) {
  bool result = true;
  std::string id = moduleId.value_or("");
  if (IsNeedCopyBuildInModule(id)) {
    auto module = App::BuildInModulesCtrl::GetBuildInModule(id);
    // The awaited value is the new state of the flag, so success is its opposite: false means the
    // module has left the streaming assets, and the result is true.
    module->UseStreamingAssetsPath = co_await module->CopyFromStreamingAssetsAsync();
    result = !module->UseStreamingAssetsPath;
  }
  if (onComplete) onComplete(result);
  co_return result;
}

}  // namespace Lumeko::SubAppSys
