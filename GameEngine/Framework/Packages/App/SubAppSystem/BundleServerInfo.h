// The sub-package server request: its URL (the host's base URL, else the configured default server),
// its query, and the unpacking of the reply into the in-memory list.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "GameEngine/Framework/Packages/App/SubAppSystem/Data/BundleSubAppDataModel.h"
#include "GameEngine/Framework/Packages/Net/Runtime/StringMap.h"

namespace Lumeko::App {

class IBundleServerInfo {
 public:
  virtual ~IBundleServerInfo() = default;
  virtual std::string GetServerUrl() = 0;
  virtual Net::StringMap GetParameters(const std::string& packageName, const std::string& resourceType,
                                       const std::string& version) = 0;
  // Nothing when the result is no reply record; a record lacking one of its arrays throws.
  virtual std::shared_ptr<BundleSubAppDataModel> UnpackServerData(const std::shared_ptr<LKJsonObject>& result) = 0;
};

class BundleServerInfo : public IBundleServerInfo {
 public:
  static constexpr const char* API_PATH = "/VornixPackage/GetVornixSubPackageData";
  // Where the default server is set: this file beside "security.properties" in the data folder.
  static constexpr const char* SETTINGS_FILE = "server.properties";
  static constexpr const char* DEFAULT_SERVER_KEY = "subpackage.defaultServer";

  // The host's answer to "base/getBaseUrl" as JSON text; "" (and "url get fail!" on the console) on failure.
  static std::string GetBaseUrl(int type);
  // The request URL; "" when neither the host nor the settings give a server.
  std::string GetServerUrl() override;
  Net::StringMap GetParameters(const std::string& packageName, const std::string& resourceType,
                               const std::string& version) override;
  std::shared_ptr<BundleSubAppDataModel> UnpackServerData(const std::shared_ptr<LKJsonObject>& result) override;

  // The default server; empty unless a setting gives one.
  static const std::string& DefaultServer();
  static void SetDefaultServer(std::string url);
  // Reads DEFAULT_SERVER_KEY from `folder`/SETTINGS_FILE; a missing file or key keeps the empty default.
  static void LoadSettings(const std::string& folder);
};

}  // namespace Lumeko::App
