/*
 * Prepares the request for the sub-package list and turns the reply into the in-memory model. The
 * address is the host's base URL or, failing that, a process-wide default, so LoadSettings or
 * SetDefaultServer has to run before GetServerUrl for the default to count. The query is filled
 * from the arguments, with the app configuration and the "Main" module supplying what the caller
 * leaves empty.
 */
#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleServerInfo.h"

#include <fstream>

#include "GameEngine/Framework/Packages/App/Info/AppConfig.h"
#include "GameEngine/Framework/Packages/App/Info/Info.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/BuildInModulesCtrl.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/Data/BundleSubAppResponseData.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppManageUtil.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostJson.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/OpenProtocol.h"
#include "Platform/Log/Debug.h"
#include "Platform/Types/Version.h"

namespace Lumeko::App {

namespace J = Modules::Native::HostJson;

namespace {

std::string& DefaultServerSlot() {
  static std::string url;
  return url;
}

std::string Trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r");
  // Without this test a blank text would make substr throw, as npos lies past the end. Having "\r"
  // in the set lets files with CRLF line ends read the same.
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// One "/" between the parts: one trailing "/" of the base and one leading and one trailing of the path go.
std::string JoinUrl(std::string base, std::string path) {
  // A base "host/" and a path "/a/b/" give "host/a/b".
  if (!base.empty() && base.back() == '/') base.pop_back();
  if (!path.empty() && path.front() == '/') path.erase(0, 1);
  if (!path.empty() && path.back() == '/') path.pop_back();
  return base + "/" + path;
}

}  // namespace

std::string BundleServerInfo::GetBaseUrl(int type) {
  auto [ok, data] = Modules::Native::OpenProtocol::Invoke("lumeko://base/getBaseUrl",
                                                          J::Object({{"type", J::String(std::to_string(type))}}));
  if (!ok) {
    Engine::Debug::Log("url get fail!");
    return "";
  }
  return J::Write(data);
}

std::string BundleServerInfo::GetServerUrl() {
  // An answer of two quotes with nothing between them has length 2 and becomes empty, so it falls
  // back to the default just as a failed call does.
  std::string base = GetBaseUrl(2);
  // The host's answer is the JSON text of a string: its quotes go.
  if (base.size() >= 2) base = base.substr(1, base.size() - 2);
  else base.clear();
  if (base.empty()) base = DefaultServer();
  if (base.empty()) return "";
  return JoinUrl(base, API_PATH);
}

Net::StringMap BundleServerInfo::GetParameters(const std::string& packageName, const std::string& resourceType,
                                               const std::string& version) {
  std::string code = packageName;
  if (code.empty()) code = AppConfig::App()->GetString("project_name").value_or("");
  std::string ver = version;
  if (ver.empty()) {
    auto main = BuildInModulesCtrl::GetBuildInModule(SubAppSys::SubAppManageUtil::MAIN_NAME);
    // Without a registered "Main" module the version sent is that of "0.0.0". The one value fills
    // both version keys of the query.
    ver = Engine::Version::Parse(main ? main->Version().VersionCode : "0.0.0").ToString();
  }
  // Any resource type other than "X4" is sent as "X2", an empty one included.
  return {{"PackageCode", code},      {"DimensionID", "3"},
          {"GECocos2DVerCode", ver}, {"GeUnity2DVerCode", ver},
          {"ResourceTypeCode", resourceType == "X4" ? "X4" : "X2"}, {"Lang", Info::Lang}};
}

std::shared_ptr<BundleSubAppDataModel> BundleServerInfo::UnpackServerData(const std::shared_ptr<LKJsonObject>& result) {
  if (!result) return nullptr;
  auto reply = BundleSubAppResponseData::FromJson(*result);
  if (!reply) return nullptr;
  return std::make_shared<BundleSubAppDataModel>(reply->ToDataModel());
}

const std::string& BundleServerInfo::DefaultServer() { return DefaultServerSlot(); }
void BundleServerInfo::SetDefaultServer(std::string url) { DefaultServerSlot() = std::move(url); }

void BundleServerInfo::LoadSettings(const std::string& folder) {
  std::ifstream in(folder + "/" + SETTINGS_FILE);
  // A file that did not open ends the loop before the first read. If the key occurs more than
  // once, the last line wins.
  for (std::string line; in && std::getline(in, line);) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    // Splits at the first "=", so the value may hold more of them: "subpackage.defaultServer =
    // host?a=b" sets "host?a=b".
    auto eq = line.find('=');
    if (eq != std::string::npos && Trim(line.substr(0, eq)) == DEFAULT_SERVER_KEY) SetDefaultServer(Trim(line.substr(eq + 1)));
  }
}

}  // namespace Lumeko::App
