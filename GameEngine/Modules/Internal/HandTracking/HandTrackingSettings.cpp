/*
 * Finds the key prefix of the hand tracking models in a properties file on first use and keeps the
 * answer, so an edit to the file is not seen until ResetForTests empties the cache.
 */
#include "GameEngine/Modules/Internal/HandTracking/HandTrackingSettings.h"

#include <cerrno>
#include <exception>
#include <filesystem>
#include <optional>

#include "GameEngine/Modules/Internal/Configuration/PropertiesConfiguration.h"
#include "Platform/Core/Application.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/ReadFile.h"
#include "Platform/Log/Debug.h"

namespace Lumeko::Modules::HandTracking {

namespace {
std::optional<std::string>& Cached() {
  static std::optional<std::string> prefix;
  return prefix;
}
}  // namespace

// The reference points into the cache, so ResetForTests invalidates it.
const std::string& HandTrackingSettings::AssetPrefix() {
  auto& cached = Cached();
  if (cached) return *cached;
  // Set before the read, so a failure below leaves the default in place and later calls do not try
  // the file again.
  cached = DefaultAssetPrefix;
  const std::filesystem::path file = std::filesystem::path(Engine::Application::persistentDataPath()) / "security.properties";
  try {
    Configurations::PropertiesConfiguration settings(Engine::Files::ReadWholeFile(file));
    if (auto v = settings.GetString("handTracking.assetPrefix"); v && !v->empty()) cached = *v;
  } catch (const Engine::Files::FileError& e) {
    // A file that does not exist is an ordinary case and is not logged.
    if (e.ErrorNumber() != ENOENT) Engine::Debug::LogWarning(std::string("hand tracking settings: ") + e.what() + "; the default prefix stays");
  } catch (const std::exception& e) {
    Engine::Debug::LogWarning(std::string("hand tracking settings: ") + e.what() + "; the default prefix stays");
  }
  return *cached;
}

void HandTrackingSettings::ResetForTests() { Cached().reset(); }

}  // namespace Lumeko::Modules::HandTracking
