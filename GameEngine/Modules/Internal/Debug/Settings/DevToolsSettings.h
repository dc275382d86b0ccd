// The developer tools' settings, read once from "devtools.properties" in the data folder, beside
// "security.properties":
//
//   devtools.packageServerRoot=<ftp or ftps folder URL>  the package page's server (default
//                                                        "ftp://127.0.0.1:2121/"; a "/" is appended;
//                                                        no user name in it)
//   devtools.ftpUser, devtools.ftpPassword              the FTP credential (default empty: anonymous)
//   devtools.downloadUser, devtools.downloadPassword    the WebDAV download credential (default empty)
//   devtools.agentAddress, devtools.agentPort           where the automation agent listens (default
//                                                        127.0.0.1 and 5001)
//
// A missing file keeps the defaults; an unreadable file or a refused value keeps them with a warning
// that names the key, never a value (two of them are secrets).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace Lumeko::Modules::Debug {

struct DevToolsSettingsValues {
  std::string packageServerRoot = "ftp://127.0.0.1:2121/";
  std::string ftpUser, ftpPassword;
  std::string downloadUser, downloadPassword;
  std::string agentAddress = "127.0.0.1";
  std::uint16_t agentPort = 5001;
};

class DevToolsSettings {
 public:
  static constexpr const char* FileName = "devtools.properties";

  // The settings of the data folder, read on first use.
  static const DevToolsSettingsValues& Get();
  // Reads `folder`/FileName (defaults for what is missing or refused).
  static DevToolsSettingsValues LoadFrom(const std::filesystem::path& folder);
  // Replaces the settings in use (tests, or a player option).
  static void Set(DevToolsSettingsValues values);
  static void ResetForTests();  // reads the file again on the next Get
};

}  // namespace Lumeko::Modules::Debug
