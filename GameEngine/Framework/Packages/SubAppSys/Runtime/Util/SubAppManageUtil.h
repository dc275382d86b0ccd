// Module roots, folder names and file helpers over the package archive or the file system.
//
// MAIN_NAME is all that the host bridge uses (header only, in lumeko_host); the rest is built into
// lumeko_subapp. Module ids that become paths must be one safe path segment (IsSafeModuleId).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonObject.h"

namespace Lumeko::App {
class BundlesSubAppDataCache;
class SubAppVersionInfo;
}  // namespace Lumeko::App

namespace Lumeko::SubAppSys {

using App::BundlesSubAppDataCache;
using App::SubAppVersionInfo;

class SubAppManageUtil {
 public:
  static constexpr const char* MAIN_NAME = "Main";

  static constexpr const char* SUB_APP_FOLDER_NAME = "Kv2App";
  static constexpr const char* OLD_SUB_APP_FOLDER_NAME = "subapp_kv2";
  static constexpr const char* FRAMEWORK_FOLDER_NAME = "Kv2Framework";
  static constexpr const char* MAIN_FOLDER_NAME = "Main";
  static constexpr const char* COMMON_FOLDER_NAME = "Common";
  static constexpr const char* FRAMEWORK_NAEM = "Framework";
  static constexpr const char* COMMON_NAEM = "Common";
  static constexpr const char* FILE_NAME_ENTRIES = "entries.json";
  static constexpr const char* FILE_NAME_CATALOG = "catalog_ab.json";
  static constexpr const char* FILE_NAME_VERSION = "app.version.json";

  static void CheckInit();
  static std::string StreamingAssetDataPath;
  static std::string PersistantDataPath;
  static std::string DownloadPath();    // temporary cache + "/dl_temp"
  static std::string SubAppCachePath();  // temporary cache + "/app_temp"

  // One path segment by the one path rule (Engine::Files::IsSafeName).
  static bool IsSafeModuleId(const std::string& id);
  static std::string Combine(const std::string& a, const std::string& b);

  static std::string NormalizePath(const std::string& path, bool isStreamingAssets);
  static bool FileExists(const std::string& path, bool isStreamingAssets);
  static bool DirectoryExists(const std::string& path, bool isStreamingAssets);
  static std::vector<std::uint8_t> ReadAllBytes(const std::string& path, bool isStreamingAssets);
  static std::string ReadAllText(const std::string& path, bool isStreamingAssets);
  static std::vector<std::string> GetFiles(const std::string& path, bool isStreamingAssets);
  static std::vector<std::string> GetFiles(const std::string& path, bool isStreamingAssets,
                                           const std::string& searchPattern, bool allDirectories);
  // File system: full paths; archive: root + "/" + the reader's folder without its trailing "/".
  static std::vector<std::string> GetDirectories(const std::string& path, const std::string& searchPattern,
                                                 bool allDirectories, bool isStreamingAssets);

  static bool IsValid(const std::string& folder, bool isStreamingAssets);
  // A version file that does not parse throws the JSON library's error.
  static SubAppVersionInfo LoadSubAppVersionInfo(const std::string& folder, bool isStreamingAssets);
  static std::string LoadVersion(const std::string& folder, bool isStreamingAssets);

  // Replaces resRoot + "/app.version.json" whole (Engine::Files::ReplaceFile).
  static void SaveData(const std::string& resRoot, const BundlesSubAppDataCache& data);
  // None when the file is missing or empty; a malformed text throws the JSON library's error.
  static std::optional<BundlesSubAppDataCache> ReadData(const std::string& resRoot);
  // Replaces the file at path whole (Engine::Files::ReplaceFile), creating its folder; throws
  // std::runtime_error "Could not write '<path>': <reason>." and leaves the old file on failure.
  static void WriteFileAtomic(const std::string& path, const std::string& bytes);

  static std::string GetResFolder(const std::string& code);
};

}  // namespace Lumeko::SubAppSys
