// The sub-app host's file helpers: reads and listings over the package archive or the file system.
//
// With the archive flag on, a path beginning with Application::streamingAssetsPath() loses that prefix
// and the separator after it, and the package asset reader answers; otherwise the file system does.
// Failures reach the caller unchanged. (SubAppManageUtil forwards its file helpers here.)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Lumeko::SubAppSys {

enum class FileSearch { TopDirectoryOnly = 0, AllDirectories = 1 };

class SubAppManageFiles {
 public:
  // UTF-8 with byte-order-mark detection (the mark is dropped).
  static std::string ReadAllText(const std::string& path, bool archive);
  static std::vector<std::uint8_t> ReadAllBytes(const std::string& path, bool archive);
  static bool FileExists(const std::string& path, bool archive);
  static bool DirectoryExists(const std::string& path, bool archive);
  // File-system listings give full paths; archive listings give the reader's paths.
  static std::vector<std::string> GetFiles(const std::string& path, bool archive, const std::string& pattern,
                                           FileSearch option);
  // The path the package reader is asked for.
  static std::string ArchivePath(const std::string& path);
};

}  // namespace Lumeko::SubAppSys
