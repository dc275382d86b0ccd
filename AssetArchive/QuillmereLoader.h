// Read-only, file-system-like access to the whitelisted folders below "assets/" of the installed
// package's archives, through a sorted index cached in "_qmr.cache" in the persistent data folder.
//
// Invariants:
//  - Initialize runs once per process on the main thread (again only after a failure); every other
//    operation needs it done, and from then on may run on any thread.
//  - Paths are relative to "assets/"; "/" or "\" separate, "." and ".." resolve. File lookups ignore
//    letter case; folders match only as spelled. Path errors reach the caller unchanged.
//  - Listings begin with the caller's own path (a doubled trailing separator reduced to one; the root
//    "/" adds nothing) and keep index order.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "AssetArchive/CustomStream.h"

namespace Lumeko::Union::QMR {

enum class SearchOption { TopDirectoryOnly = 0, AllDirectories = 1 };

class QuillmereLoader {
 public:
  // Loads the cache or scans the archives in the folder of Engine::Application::dataPath(). Archive,
  // scan and cache-write errors reach the caller (a duplicate name: "Paths duplicate! ...").
  static void Initialize();
  static bool IsInitialized();

  static bool FileExists(std::string_view path);
  static bool DirectoryExists(std::string_view path);

  // A missing file throws FileNotFoundException "File not found"; an empty path ArgumentException
  // "Empty path" (parameter "path"); an index that no longer matches the archive IOException.
  static CustomStream OpenRead(std::string_view path);
  static std::vector<std::uint8_t> ReadAllBytes(std::string_view path);
  // UTF-8, unless a byte-order mark names UTF-16 or UTF-32; the result is UTF-8 without the mark.
  static std::unique_ptr<std::istream> OpenText(std::string_view path);
  static std::string ReadAllText(std::string_view path);

  // An empty pattern or "*" matches every name; "*" and "?" are wildcards; any other pattern is one
  // name, ignoring case. A path naming a file throws IOException; nothing below it
  // DirectoryNotFoundException.
  static std::vector<std::string> GetFiles(std::string_view path, std::string_view searchPattern = {},
                                           SearchOption option = SearchOption::TopDirectoryOnly);
  // Folders holding at least one indexed file directly, each once, each ending in "/".
  static std::vector<std::string> GetDirectories(std::string_view path, std::string_view searchPattern = {},
                                                 SearchOption option = SearchOption::TopDirectoryOnly);

  // Forgets the index and the open archives (tests only).
  static void ResetForTests();
};

}  // namespace Lumeko::Union::QMR
