/*
 * Fetches the sub-package list, keeps it for the process and answers questions about single
 * sub-apps from it. A successful request puts the new list in ServerData and then stores it in the
 * host's preferences, from where GetSubAppData loads it when memory holds none. The update and
 * banner checks build on that lookup, and the update check also needs the "Main" module to be
 * registered. The callback forms wrap the awaitable ones and report an exception as false.
 */
#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppData.h"

#include <exception>
#include <stdexcept>

#include "GameEngine/Framework/Packages/App/SubAppSystem/BuildInModulesCtrl.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleServerInfo.h"
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Framework/Packages/Net/Runtime/Request.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppManageUtil.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeProtocol.h"
#include "Platform/Log/Debug.h"
#include "Platform/Types/Version.h"

namespace Lumeko::App {

using Modules::Native::NativeProtocol;

namespace {

std::shared_ptr<Log::ILog> Logger() { return Log::LogManager::GetTypeLogger("Lumeko.SubAppSys.BundleSubAppData"); }

bool Blank(const OptText& t) { return !t || t->find_first_not_of(" \t\r\n") == std::string::npos; }

// The second argument only names the value in the error message, so each caller passes words that
// tell which record is at fault.
Engine::Version VersionOf(const OptText& text, const std::string& what) {
  if (Blank(text)) return Engine::Version::Parse("0.0.0");
  Engine::Version v;
  if (!Engine::Version::TryParse(*text, v))
    throw std::invalid_argument("the " + what + " \"" + *text + "\" is not a version of 2 to 4 dotted numbers");
  return v;
}

}  // namespace

Engine::Async::Task<bool> BundleSubAppData::RequestAsync(std::string packageName, std::string resourceType, std::string version) {
  // Assigned only when the request returns; if it throws, HasData keeps its former value and the
  // error goes to the awaiting caller.
  HasData = co_await RequestForSuccess(std::move(packageName), std::move(resourceType), std::move(version));
  co_return HasData;
}

Engine::Async::Task<bool> BundleSubAppData::RequestForSuccess(std::string packageName, std::string resourceType,
                                                              std::string version) {
  BundleServerInfo info;
  Net::StringMap query = info.GetParameters(packageName, resourceType, version);
  std::string url = info.GetServerUrl();
  if (url.empty()) {
    Logger()->Error("no sub-package server: the host gives no base URL and no default server is set (" +
                    std::string(BundleServerInfo::SETTINGS_FILE) + ")");
    co_return false;
  }
  auto response = co_await Net::Request::LKServerGetAsync(url, query, std::nullopt, 10.0f);
  // This and the other early returns come before ServerData is assigned, so a failed request
  // leaves the earlier list in use.
  if (!response || response->Exception()) co_return false;
  auto result = response->Result();
  auto model = info.UnpackServerData(result);
  if (!model) co_return false;
  ServerData = model;
  // SaveServerData catches its own std::exception errors, so a list that could not be stored still
  // counts as a successful request for this run.
  SaveServerData(*model);
  Logger()->Info(result ? LKJson::Serialize(*result) : std::string("null"));
  co_return true;
}

void BundleSubAppData::Request(std::string packageName, std::string resourceTypeCode, std::string version,
                               std::function<void(bool)> action) {
  // The values are passed as coroutine parameters and not captured: the lambda object dies at the
  // end of this statement, while parameters live in the coroutine frame across the await.
  [](std::string p, std::string r, std::string v, std::function<void(bool)> act) -> Engine::Async::Task<> {
    bool ok = false;
    try {
      ok = co_await RequestAsync(std::move(p), std::move(r), std::move(v));
    } catch (const std::exception& e) {
      Logger()->Warn("sub-package list request failed", e);
    }
    // Outside the try, so an exception from the callback is not logged as a failed request. The
    // test skips an empty function, which would throw when called.
    if (act) act(ok);
  }(std::move(packageName), std::move(resourceTypeCode), std::move(version), std::move(action)).Forget();
}

void BundleSubAppData::RequestForLua(std::function<void(bool)> action) {
  [](std::function<void(bool)> act) -> Engine::Async::Task<> {
    bool ok = false;
    try {
      // The empty package name and version make GetParameters fill in "project_name" and the
      // version of "Main".
      ok = co_await RequestForSuccess("", "X2", "");
    } catch (const std::exception& e) {
      Logger()->Warn("sub-package list request failed", e);
    }
    // RequestForSuccess does not set HasData, so it is done here, before the callback can look at
    // it. An exception also sets it to false.
    HasData = ok;
    if (act) act(ok);
  }(std::move(action)).Forget();
}

std::optional<SubAppModel> BundleSubAppData::GetSubAppData(const std::string& subAppId) {
  // When nothing is stored either, ServerData stays null and the next lookup tries the load again.
  if (!ServerData) ServerData = LoadServerData();
  return GetDataInfo(subAppId);
}

// Looks only at memory and does not load the stored copy. The caller gets a copy of the record,
// and records without an id are passed over.
std::optional<SubAppModel> BundleSubAppData::GetDataInfo(const std::string& subAppId) {
  if (!ServerData) return std::nullopt;
  for (const auto& m : ServerData->SubApps)
    if (m.Id && *m.Id == subAppId) return m;
  return std::nullopt;
}

std::shared_ptr<BundleSubAppDataModel> BundleSubAppData::LoadServerData() {
  std::string text = NativeProtocol::GetSharedPreferences(SAVE_KEY, std::string()).value_or("");
  Engine::Debug::Log("txt=" + text);
  // An unset preference and an empty one both mean that no list was stored; neither is logged as
  // an error.
  if (text.empty()) return nullptr;
  try {
    LKJsonObject tree = LKJson::DeserializeWithoutWrapper(text);
    return std::make_shared<BundleSubAppDataModel>(BundleSubAppDataModel::FromJson(tree));
  } catch (const std::exception& e) {
    Logger()->Fatal("the stored sub-package list does not read", e);
    return nullptr;
  }
}

void BundleSubAppData::SaveServerData(const BundleSubAppDataModel& data) {
  try {
    NativeProtocol::SetSharedPreferences(SAVE_KEY, LKJson::Serialize(data.ToJson()));
  } catch (const std::exception& e) {
    Logger()->Warn("the sub-package list was not stored", e);
  }
}

bool BundleSubAppData::IsNeedUpdate(const std::string& subAppId, const std::optional<BundlesSubAppDataCache>& dataCache) {
  // Without a usable local version the answer is yes before any other version is parsed, even when
  // the server has no record of the sub-app.
  if (!dataCache || Blank(dataCache->VersionCode) || *dataCache->VersionCode == "0.0.0") return true;
  auto main = BuildInModulesCtrl::GetBuildInModule(SubAppSys::SubAppManageUtil::MAIN_NAME);
  // A missing "Main" counts as 0.0.0, so any lowest version above that asks for an update.
  Engine::Version mainVersion = VersionOf(main ? OptText(main->Version().VersionCode) : OptText(), "\"Main\" version");
  auto server = GetSubAppData(subAppId);
  // With no server version to compare, only the local copy's own demand counts: "Main" 1.2.0
  // against a lowest of 1.3.0 gives true, against 1.2.0 false.
  if (!server || Blank(server->VersionCode))
    return mainVersion < VersionOf(dataCache->LowestMainVersion, "lowest \"Main\" version of " + subAppId);
  // Tested before the sub-app's own version: if the server asks for "Main" 2.0.0 and 1.9.0 is
  // present, the answer is true even when both sub-app versions are equal.
  if (mainVersion < VersionOf(server->LowestMainVersion, "server's lowest \"Main\" version of " + subAppId)) return true;
  return VersionOf(dataCache->VersionCode, "version of " + subAppId) <
         VersionOf(server->VersionCode, "server's version of " + subAppId);
}

bool BundleSubAppData::IsSubAppNeedBaner(const std::string& subAppId) {
  auto server = GetSubAppData(subAppId);
  // No record, or one without feature options, means yes; from here on, options that cannot be
  // used mean no.
  if (!server || !server->funInfo) return true;
  LKJsonObject options;
  try {
    // A parse error is swallowed, leaving options at its default value for the object test below
    // to judge.
    options = LKJson::DeserializeWithoutWrapper(server->funInfo->funData.value_or(""));
  } catch (const std::exception&) {
  }
  if (!options.IsDictionary()) {
    Logger()->Warn("the feature options of " + subAppId + " are no JSON object: no banner");
    return false;
  }
  const LKJsonObject* banner = options.Find("banner");
  // {"banner":1} gives true; {"banner":0}, a missing key or a value that is no integer gives
  // false.
  auto value = banner ? banner->IntegerValue() : std::nullopt;
  return value && *value == 1;
}

void BundleSubAppData::ShowToast(const std::string& value) { NativeProtocol::ShowToast(value); }

// The list in the host's preferences stays, so the next GetSubAppData may load it again.
void BundleSubAppData::ResetForTests() {
  ServerData.reset();
  HasData = false;
}

}  // namespace Lumeko::App
