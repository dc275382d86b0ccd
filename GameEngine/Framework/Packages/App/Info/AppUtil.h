// Small app utilities: build target name, URL joining, network-type tests (exact, case-sensitive).
#pragma once

#include <string>
#include <vector>

namespace Lumeko::App {

class AppUtil {
 public:
  static std::string BuildTargetName() { return "android"; }
  // Joins with one "/" between parts; only one slash is dropped at each end of a part.
  // An empty base fails with an argument error naming "baseUrl".
  static std::string UrlCombine(const std::string& baseUrl, const std::vector<std::string>& urls);
  // Info.NetState when set, else the host's current network type ("" on failure).
  static std::string GetNetworkType();
  static bool IsNetEnabled();
  static bool IsWifiEnabled();
  static bool IsMobileNet();
  // Asks the host again only when Info.NetState is set.
  static void FreshNetworkType();

 private:
  static std::string StandaloneTargetName();  // not supported: throws
};

}  // namespace Lumeko::App
