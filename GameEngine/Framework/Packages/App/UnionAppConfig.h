// The host's app-configuration record (Lumeko.Union.AppConfig), as the host's reply carries it.
#pragma once

#include <cstdint>
#include <string>

namespace Lumeko::Union {

struct AppConfig {
  std::string channel;
  std::string country;
  bool isDebug = false;
  std::string language = "zh";
  std::int32_t ram = 2048;
  std::string versionName;

  bool IsDebug() const { return isDebug; }
  std::int32_t RAM() const { return ram; }
  const std::string& VersionName() const { return versionName; }
};

}  // namespace Lumeko::Union
