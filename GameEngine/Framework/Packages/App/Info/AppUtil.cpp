/*
 * Joins URL parts and classifies the network by comparing type strings. The tests all go through
 * GetNetworkType, which prefers the stored Info::NetState over asking the host.
 */
#include "GameEngine/Framework/Packages/App/Info/AppUtil.h"

#include <algorithm>

#include "GameEngine/Framework/Packages/App/Info/Info.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeUtility.h"
#include "Platform/Text/ArgumentException.h"

namespace Lumeko::App {

namespace {
const std::vector<std::string> netfalgStrings = {"2G", "3G", "4G", "5G"};
}

std::string AppUtil::StandaloneTargetName() { throw Engine::NotSupportedException("不支持当前平台！"); }

std::string AppUtil::UrlCombine(const std::string& baseUrl, const std::vector<std::string>& urls) {
  if (baseUrl.empty()) throw Engine::ArgumentNullException("baseUrl");
  std::string result = baseUrl.back() == '/' ? baseUrl.substr(0, baseUrl.size() - 1) : baseUrl;
  // Copied because it is trimmed. "a/" with "/b/" and "c" gives "a/b/c"; an empty part still adds
  // its "/".
  for (std::string part : urls) {
    if (!part.empty() && part.front() == '/') part.erase(0, 1);
    // Tested again because a part of just "/" is empty by now, and back() needs a character.
    if (!part.empty() && part.back() == '/') part.pop_back();
    result += "/" + part;
  }
  return result;
}

std::string AppUtil::GetNetworkType() {
  if (!Info::NetState.empty()) return Info::NetState;
  return Modules::Native::NativeUtility::GetNetworkType();
}

// Any other string counts as enabled, including "".
bool AppUtil::IsNetEnabled() { return GetNetworkType() != "无网络"; }
bool AppUtil::IsWifiEnabled() { return GetNetworkType() == "WIFI"; }

bool AppUtil::IsMobileNet() {
  auto type = GetNetworkType();
  return std::find(netfalgStrings.begin(), netfalgStrings.end(), type) != netfalgStrings.end();
}

void AppUtil::FreshNetworkType() {
  // While NetState is empty, GetNetworkType asks the host each time, so there is no stored value
  // to renew.
  if (Info::NetState.empty()) return;
  Info::NetState = Modules::Native::NativeUtility::GetNetworkType();
}

}  // namespace Lumeko::App
