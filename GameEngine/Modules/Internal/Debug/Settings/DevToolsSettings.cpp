/*
 * Reads the developer tools' settings from a properties file and keeps them for the process. Get
 * calls LoadFrom on first use and stores the result in one cache that Set replaces and
 * ResetForTests empties, so later edits to the file are not seen by Get until a reset. LoadFrom
 * starts from the struct's defaults and overwrites a checked field only when its value passes; one
 * refused value does not affect the others.
 */
#include "GameEngine/Modules/Internal/Debug/Settings/DevToolsSettings.h"

#include <arpa/inet.h>

#include <cerrno>
#include <charconv>
#include <exception>
#include <optional>

#include "GameEngine/Modules/Internal/Configuration/PropertiesConfiguration.h"
#include "Platform/Core/Application.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/ReadFile.h"
#include "Platform/Log/Debug.h"

namespace Lumeko::Modules::Debug {

namespace {

std::optional<DevToolsSettingsValues>& Cached() {
  static std::optional<DevToolsSettingsValues> values;
  return values;
}

void Refuse(const char* key, const char* why) {
  Engine::Debug::LogWarning(std::string("devtools settings: ") + key + " " + why + "; the default stays");
}

bool IsFtpFolder(const std::string& url) {
  return url.rfind("ftp://", 0) == 0 || url.rfind("ftps://", 0) == 0;
}

// A user or password inside the URL would be logged with every download line: they belong in the
// credential keys.
bool HasUserInfo(const std::string& url) {
  auto start = url.find("://") + 3;
  auto end = url.find_first_of("/?#", start);
  return url.substr(start, end == std::string::npos ? std::string::npos : end - start).find('@') != std::string::npos;
}

}  // namespace

DevToolsSettingsValues DevToolsSettings::LoadFrom(const std::filesystem::path& folder) {
  DevToolsSettingsValues v;
  std::optional<Configurations::PropertiesConfiguration> settings;
  try {
    settings.emplace(Engine::Files::ReadWholeFile(folder / FileName));
  } catch (const Engine::Files::FileError& e) {
    // ENOENT means there is no settings file, which is allowed and stays silent.
    if (e.ErrorNumber() != ENOENT) Engine::Debug::LogWarning(std::string("devtools settings: ") + e.what() + "; the defaults stay");
    return v;
  } catch (const std::exception&) {
    // The parser's message quotes the offending line, which may hold a password.
    Engine::Debug::LogWarning(std::string("devtools settings: ") + FileName + " has a malformed or repeated line; the defaults stay");
    return v;
  }
  auto text = [&](const char* key) { return settings->GetString(key); };

  if (auto root = text("devtools.packageServerRoot"); root && !root->empty()) {
    if (!IsFtpFolder(*root)) {
      Refuse("devtools.packageServerRoot", "is no ftp or ftps URL");
    } else if (HasUserInfo(*root)) {
      Refuse("devtools.packageServerRoot", "holds a user name (set devtools.ftpUser and devtools.ftpPassword instead)");
    } else {
      v.packageServerRoot = *root;
      if (v.packageServerRoot.back() != '/') v.packageServerRoot += '/';
    }
  }
  // An empty value is taken here, unlike for the root, address and port, where it leaves the
  // default.
  if (auto s = text("devtools.ftpUser")) v.ftpUser = *s;
  if (auto s = text("devtools.ftpPassword")) v.ftpPassword = *s;
  if (auto s = text("devtools.downloadUser")) v.downloadUser = *s;
  if (auto s = text("devtools.downloadPassword")) v.downloadPassword = *s;
  if (auto address = text("devtools.agentAddress"); address && !address->empty()) {
    in_addr a4{};
    in6_addr a6{};
    if (inet_pton(AF_INET, address->c_str(), &a4) == 1 || inet_pton(AF_INET6, address->c_str(), &a6) == 1)
      v.agentAddress = *address;
    else
      Refuse("devtools.agentAddress", "is no numeric IPv4 or IPv6 address");
  }
  if (auto port = text("devtools.agentPort"); port && !port->empty()) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(port->data(), port->data() + port->size(), value);
    // The end check refuses trailing text such as "5001x". The range is tested before the cast,
    // since 70000 would otherwise become 4464.
    if (ec != std::errc() || end != port->data() + port->size() || value == 0 || value > 65535)
      Refuse("devtools.agentPort", "is no port number from 1 to 65535");
    else
      v.agentPort = static_cast<std::uint16_t>(value);
  }
  return v;
}

const DevToolsSettingsValues& DevToolsSettings::Get() {
  auto& cached = Cached();
  if (!cached) cached = LoadFrom(Engine::Application::persistentDataPath());
  // The reference points into the cache, so a caller must not keep it across ResetForTests.
  return *cached;
}

void DevToolsSettings::Set(DevToolsSettingsValues values) { Cached() = std::move(values); }

void DevToolsSettings::ResetForTests() { Cached().reset(); }

}  // namespace Lumeko::Modules::Debug
