// Where internal ids may point: registered module folders on the file system, and the package archive
// (ids below Application::streamingAssetsPath()). Every read of the catalog system goes through here.
//
// Invariants: an id resolves only when its normalised, symlink-resolved path lies inside a registered
// folder, or when it names an archive path; anything else throws ResourceLoadError. "file://" and
// "file:" prefixes are dropped before resolving. FileExists and DirectoryExists never throw: an id
// outside every folder, or an archive path the path rule refuses (one climbing above the archive
// root, say), answers false.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Addressables {

class ContentFiles {
 public:
  struct ArchiveSource {
    std::function<bool(std::string_view path)> fileExists;
    std::function<bool(std::string_view path)> directoryExists;
    std::function<std::string(std::string_view path)> readAll;  // throws on a missing file
  };

  // Folders count once each, however often added; RemoveRoot takes one registration away.
  static void AddRoot(const std::string& folder);
  static void RemoveRoot(const std::string& folder);
  static std::vector<std::string> Roots();
  static void SetArchive(ArchiveSource source);

  // The archive path of an id ("Kv2App/x/y" form, relative to the archive's assets), if it is one.
  static std::optional<std::string> ArchivePath(std::string_view id);
  // The checked file-system path of an id that lies in a registered folder; throws otherwise.
  static std::string LocalPath(std::string_view id);

  static bool FileExists(std::string_view id);
  static bool DirectoryExists(std::string_view id);
  static std::string ReadAll(std::string_view id);  // throws ResourceLoadError

  static void Reset();  // tests
};

}  // namespace Engine::Addressables
