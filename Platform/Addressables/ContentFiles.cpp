// Resolution of internal ids to checked file-system paths or package-archive paths.
#include "Platform/Addressables/ContentFiles.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>

#include "Platform/Addressables/AddressablesError.h"
#include "Platform/Core/Application.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/ReadFile.h"
#include "Platform/Files/SafePath.h"

namespace fs = std::filesystem;

namespace Engine::Addressables {

namespace {
// Turns internal ids into content from two places: the package archive for ids below the
// streaming-assets path, and the file system for the others. The existence checks and ReadAll try
// ArchivePath first; when that gives nothing, LocalPath canonicalises the id and accepts it only
// below a root added earlier with AddRoot. Roots and archive callbacks share one process-wide
// State behind a mutex, held just long enough to copy or look something up, so callbacks and disk
// access run unlocked.
struct State {
  std::mutex mutex;
  std::map<std::string, int> roots;  // canonical folder -> registrations
  ContentFiles::ArchiveSource archive;
};
State& S() {
  static State s;
  return s;
}

std::string_view StripFileScheme(std::string_view id) {
  if (id.starts_with("file://")) id.remove_prefix(7);
  else if (id.starts_with("file:")) id.remove_prefix(5);
  // "file:///a" leaves "/a"; a widened "file:/a" leaves "/a" too.
  return id;
}

// weakly_canonical resolves symlinks in the part of the path that exists and only normalises the
// rest, so a missing file can still be compared with the roots. A relative path counts from the
// working directory.
std::string Canonical(const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::weakly_canonical(fs::absolute(p, ec), ec);
  if (ec) c = fs::absolute(p).lexically_normal();
  return c.generic_string();
}

// The path to ask the archive for, or nothing when the path rule refuses it (it climbs above the
// archive root, say): the archive takes a backslash as a separator too, and a leading one as the root.
std::optional<std::string> ArchiveLookup(const std::string& path) {
  std::string slashes = path;
  std::replace(slashes.begin(), slashes.end(), '\\', '/');
  std::size_t start = slashes.find_first_not_of('/');
  // An empty path, or one made of separators alone, asks for the archive root.
  if (start == std::string::npos) return std::string("/");
  if (!Files::NormalizeRelative(std::string_view(slashes).substr(start))) return std::nullopt;
  return path;
}

// The added slash keeps siblings apart: root "/mods/a" accepts "/mods/a/x" but not "/mods/ab/x".
bool Inside(const std::string& path, const std::string& root) {
  if (path == root) return true;
  std::string prefix = root.ends_with('/') ? root : root + "/";
  return path.starts_with(prefix);
}
}  // namespace

void ContentFiles::AddRoot(const std::string& folder) {
  std::string c = Canonical(std::string(StripFileScheme(folder)));
  std::lock_guard lock(S().mutex);
  ++S().roots[c];
}

void ContentFiles::RemoveRoot(const std::string& folder) {
  std::string c = Canonical(std::string(StripFileScheme(folder)));
  std::lock_guard lock(S().mutex);
  // An unknown folder is ignored. A folder added twice has count 2 and stays a root until its
  // second removal.
  auto it = S().roots.find(c);
  if (it != S().roots.end() && --it->second <= 0) S().roots.erase(it);
}

std::vector<std::string> ContentFiles::Roots() {
  std::lock_guard lock(S().mutex);
  std::vector<std::string> out;
  for (auto& [k, n] : S().roots) out.push_back(k);
  return out;
}

void ContentFiles::SetArchive(ArchiveSource source) {
  std::lock_guard lock(S().mutex);
  S().archive = std::move(source);
}

std::optional<std::string> ContentFiles::ArchivePath(std::string_view id) {
  std::string prefix = Application::streamingAssetsPath();
  // A separator must follow the prefix: with prefix "assets", "assets/Kv2App/x" gives "Kv2App/x",
  // while "assetsOld/x" and plain "assets" are no archive ids.
  if (id.size() > prefix.size() && id.starts_with(prefix) && (id[prefix.size()] == '/' || id[prefix.size()] == '\\'))
    return std::string(id.substr(prefix.size() + 1));
  return std::nullopt;
}

std::string ContentFiles::LocalPath(std::string_view id) {
  std::string_view plain = StripFileScheme(id);
  if (plain.empty()) throw ResourceLoadError("Empty internal id");
  std::string c = Canonical(std::string(plain));
  std::lock_guard lock(S().mutex);
  for (auto& [root, n] : S().roots)
    if (Inside(c, root)) return c;
  throw ResourceLoadError("Internal id '" + std::string(id) + "' lies outside every registered module folder");
}

bool ContentFiles::FileExists(std::string_view id) {
  if (auto a = ArchivePath(id)) {
    auto lookup = ArchiveLookup(*a);
    if (!lookup) return false;
    std::function<bool(std::string_view)> f;
    {
      std::lock_guard lock(S().mutex);
      // Copied so that it can run after the lock is released; the mutex is not recursive, so a
      // callback that came back into this class under it would deadlock.
      f = S().archive.fileExists;
    }
    return f && f(*lookup);
  }
  try {
    std::error_code ec;
    return fs::is_regular_file(LocalPath(id), ec);
  } catch (const ResourceLoadError&) {
    return false;
  }
}

bool ContentFiles::DirectoryExists(std::string_view id) {
  if (auto a = ArchivePath(id)) {
    auto lookup = ArchiveLookup(*a);
    if (!lookup) return false;
    std::function<bool(std::string_view)> f;
    {
      std::lock_guard lock(S().mutex);
      f = S().archive.directoryExists;
    }
    return f && f(*lookup);
  }
  try {
    std::error_code ec;
    return fs::is_directory(LocalPath(id), ec);
  } catch (const ResourceLoadError&) {
    return false;
  }
}

std::string ContentFiles::ReadAll(std::string_view id) {
  if (auto a = ArchivePath(id)) {
    std::function<std::string(std::string_view)> read;
    {
      std::lock_guard lock(S().mutex);
      read = S().archive.readAll;
    }
    if (!read) throw ResourceLoadError("No package archive for '" + std::string(id) + "'");
    try {
      return read(*a);
    } catch (const std::exception& e) {
      throw ResourceLoadError("Cannot read '" + std::string(id) + "' from the package archive: " + e.what());
    }
  }
  std::string path = LocalPath(id);
  try {
    return Files::ReadWholeFile(path);
  } catch (const Files::FileError&) {
    throw ResourceLoadError("Cannot read file '" + path + "'");
  }
}

void ContentFiles::Reset() {
  std::lock_guard lock(S().mutex);
  S().roots.clear();
  S().archive = {};
}

}  // namespace Engine::Addressables
