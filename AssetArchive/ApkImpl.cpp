/*
 * Answers which packaged asset a caller path means and hands over the open archive that holds it.
 * Initialize fills the shared State, from LoadCache when the saved index still fits the installed
 * archives, otherwise from InitAndSaveCacheInfo, which scans them and saves the result.
 * TryGetEntry and GetDirectoryIndex then binary-search the sorted entries, and ArchiveFor turns an
 * entry into an archive, opening it on first use. Until an index is set, lookups find nothing.
 */
#include "AssetArchive/ApkImpl.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "AssetArchive/CacheFile.h"
#include "AssetArchive/IOException.h"
#include "AssetArchive/NameComparer.h"
#include "AssetArchive/PathHelper.h"
#include "GameEngine/Framework/Packages/App/UnionUtils.h"
#include "Platform/Core/Application.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileReplacer.h"
#include "Platform/Files/ReadFile.h"
#include "Platform/Files/SafePath.h"
#include "Platform/Log/Debug.h"
#include "Platform/Text/ArgumentException.h"
#include "Platform/Zip/ZipError.h"

namespace Lumeko::Union::QMR {
namespace {

namespace fs = std::filesystem;
using Engine::Zip::ZipArchive;

// Prefixes are compared as plain text with no separator after them, so "assets/lku" also admits
// "assets/lku2/a". None of them may cover uno.cfg or airtest.json: ScanArchive adds those in a
// pass of their own, and a second add would make SortUnique throw.
constexpr std::string_view kWhitelist[] = {"assets/subapp",  "assets/app-launch",   "assets/CommonData",
                                           "assets/Kv2App",  "assets/Kv2Framework", "assets/lku"};
constexpr std::string_view kUnoCfg = "assets/uno.cfg";
// The automation marker: the one other file indexed directly in "assets/".
constexpr std::string_view kAirTest = "assets/airtest.json";
constexpr std::string_view kAirTestName = "/airtest.json";

// One instance serves the whole process. zipMutex guards zipFiles, whose keys are positions in the
// index's zipPaths, so the table is valid only together with the index it was filled for; a new
// scan clears it first.
struct State {
  std::unique_ptr<const CacheInfo> index;
  std::string root;
  std::mutex zipMutex;
  std::map<std::int32_t, ZipArchive> zipFiles;
};

State& S() {
  static State s;
  return s;
}

std::string VersionName() {
  auto config = Lumeko::Union::UnionUtils::GetAppConfig();
  return config ? config->versionName : std::string();
}

std::string FolderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<struct timespec> ModifiedTime(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return st.st_mtim;
}

bool Newer(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

bool Whitelisted(std::string_view name) {
  for (auto prefix : kWhitelist) {
    if (name.substr(0, prefix.size()) == prefix) return true;
  }
  return false;
}

// The checks that make a loaded cache trustworthy; false sends Initialize to a scan.
bool CacheUsable(const CacheInfo& c, const std::string& folder, const std::string& cachePath) {
  const std::string version = VersionName();
  // Without an app config the version is empty, and then no cache is accepted and Initialize
  // scans.
  if (version.empty() || c.version != version) return false;
  if (c.language != Engine::Application::systemLanguage() || c.dataPath != folder) return false;
  auto cacheTime = ModifiedTime(cachePath);
  if (!cacheTime) return false;
  for (const std::string& name : c.zipPaths) {
    // The names are joined to `folder` here and in LoadCache, so each must be a single component;
    // "../x.apk" is refused because of its slash.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return false;
    auto t = ModifiedTime(folder + "/" + name);
    if (!t || Newer(*t, *cacheTime)) return false;
  }
  const auto zipCount = static_cast<std::int64_t>(c.zipPaths.size());
  for (std::size_t i = 0; i < c.entryInfos.size(); ++i) {
    const EntryInfo& e = c.entryInfos[i];
    // Only the lower bound of entryIndex can be checked without opening the archive; ArchiveFor
    // tests the entry itself when it is asked for.
    if (e.zipIndex < 0 || e.zipIndex >= zipCount || e.entryIndex < 0 || e.size < 0) return false;
    if (!ApkImpl::IsSafeName(e.fullName)) return false;
    // A result of 0 is a duplicate and above 0 is wrong order. Both lookups use lower_bound, which
    // could miss entries in a list that is not sorted this way.
    if (i > 0 && NameComparer::Compare(c.entryInfos[i - 1].fullName, e.fullName) >= 0) return false;
  }
  return true;
}

// A cache written before the marker was indexed lacks it even when an archive holds it: such a cache is
// rebuilt. Only a cache without the marker pays for the look, and the archives it opens stay open for
// the reads to come.
bool MarkerRuleHolds(const CacheInfo& info) {
  for (const EntryInfo& e : info.entryInfos)
    if (e.fullName == kAirTestName) return true;
  State& s = S();
  std::lock_guard lock(s.zipMutex);
  // Keys must be the positions in zipPaths, because ArchiveFor looks the handles up by
  // EntryInfo::zipIndex.
  for (std::size_t i = 0; i < info.zipPaths.size(); ++i) {
    try {
      auto it = s.zipFiles.find(static_cast<std::int32_t>(i));
      if (it == s.zipFiles.end())
        it = s.zipFiles.emplace(static_cast<std::int32_t>(i), ZipArchive::Open(info.zipPaths[i])).first;
      if (auto at = it->second.Locate(kAirTest); at && !it->second.Entry(*at).isDirectory) return false;
    } catch (const std::exception&) {
      return false;  // let the scan report what is wrong with the archive
    }
  }
  return true;
}

std::unique_ptr<CacheInfo> LoadCache(const std::string& dataPath) {
  const std::string cachePath = ApkImpl::CachePath();
  std::string text;
  try {
    text = Engine::Files::ReadWholeFile(cachePath);
  } catch (const Engine::Files::FileError&) {
    return nullptr;  // missing or unreadable: scan again
  }
  auto parsed = CacheFile::Parse(text);
  const std::string folder = FolderOf(dataPath);
  if (!parsed || !CacheUsable(*parsed, folder, cachePath)) return nullptr;
  auto info = std::make_unique<CacheInfo>(std::move(*parsed));
  for (std::string& zip : info->zipPaths) zip = folder + "/" + zip;
  if (!MarkerRuleHolds(*info)) return nullptr;
  S().root = folder + "/base.apk";
  return info;
}

struct Candidate {
  EntryInfo entry;
  std::size_t order;  // insertion order across the whole scan
};

// Adds the indexed entries of one archive; returns its open handle.
ZipArchive ScanArchive(const std::string& path, std::int32_t zipIndex, std::vector<Candidate>& out) {
  ZipArchive zip = ZipArchive::Open(path);
  auto entries = zip.Entries();
  auto add = [&](const Engine::Zip::ZipEntry& e) {
    // Cuts the six characters of "assets" and keeps the slash: "assets/uno.cfg" is indexed as
    // "/uno.cfg". Both passes below admit only names beginning with "assets/", so the cut cannot
    // run past the end.
    std::string fullName = e.name.substr(6);
    if (!ApkImpl::IsSafeName(fullName)) {
      Engine::Debug::LogWarning("[QMR] Skipped unsafe entry name: " + e.name + " in " + path);
      return;
    }
    out.push_back({EntryInfo{std::move(fullName), zipIndex, e.index, e.size}, out.size()});
  };
  for (const auto& e : entries) {
    if (!e.isDirectory && (e.name == kUnoCfg || e.name == kAirTest)) add(e);
  }
  for (const auto& e : entries) {
    if (e.isDirectory || !Whitelisted(e.name)) continue;
    add(e);
  }
  return zip;
}

// Sorts the scan's entries; a name found twice fails as the insertion of its second copy would.
std::vector<EntryInfo> SortUnique(std::vector<Candidate> all, const std::vector<std::string>& archivePaths) {
  std::stable_sort(all.begin(), all.end(), [](const Candidate& a, const Candidate& b) {
    int c = NameComparer::Compare(a.entry.fullName, b.entry.fullName);
    return c != 0 ? c < 0 : a.order < b.order;
  });
  const Candidate* firstDup = nullptr;
  for (std::size_t i = 1; i < all.size(); ++i) {
    // Looks only at the second copy of each name; later copies are skipped by the i - 2 test. Of
    // these second copies the one added earliest is reported: with A at orders 0 and 5 and B at 1
    // and 3, B's copy at order 3 wins.
    if (NameComparer::Equals(all[i - 1].entry.fullName, all[i].entry.fullName) &&
        (i < 2 || !NameComparer::Equals(all[i - 2].entry.fullName, all[i].entry.fullName))) {
      if (!firstDup || all[i].order < firstDup->order) firstDup = &all[i];
    }
  }
  if (firstDup) {
    throw Engine::InvalidOperationException("Paths duplicate! " + firstDup->entry.fullName + ", " +
                                            archivePaths[static_cast<std::size_t>(firstDup->entry.zipIndex)]);
  }
  std::vector<EntryInfo> out;
  out.reserve(all.size());
  for (auto& c : all) out.push_back(std::move(c.entry));
  return out;
}

void WriteCache(const CacheInfo& info, const std::string& cachePath) {
  try {
    Engine::Files::ReplaceFile(cachePath, CacheFile::Write(info));
  } catch (const Engine::Files::FileError& e) {
    throw IOException("[QMR] Cannot write the index cache " + cachePath + ": " + e.code().message());
  }
}

void InitAndSaveCacheInfo(const std::string& dataPath) {
  State& s = S();
  const std::string folder = FolderOf(dataPath);
  std::vector<std::string> apks;
  std::error_code ec;
  for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".apk") == 0 && it->is_regular_file()) {
      apks.push_back(folder + "/" + name);
    }
  }
  // The loop also ends when listing fails, so the error is tested here; otherwise a partial list
  // would be indexed as complete.
  if (ec) throw IOException("[QMR] Cannot list the package folder " + folder + ": " + ec.message());
  // A stable order keeps zip indexes and duplicate reports the same from one scan to the next.
  std::sort(apks.begin(), apks.end());

  // Held to the end of the function because the scan refills zipFiles. Entries, names and handles
  // share one numbering: the position of a path in the sorted `apks` is its zipIndex.
  std::lock_guard lock(s.zipMutex);
  s.zipFiles.clear();
  std::vector<Candidate> all;
  std::vector<std::string> names;
  std::string root;
  for (const std::string& apk : apks) {
    auto zipIndex = static_cast<std::int32_t>(names.size());
    names.push_back(FileNameOf(apk));
    s.zipFiles.emplace(zipIndex, ScanArchive(apk, zipIndex, all));
    // A lone archive is the root whatever its name. With several, the first in sorted order whose
    // path ends in "base.apk" is taken, and `root` stays empty when none does.
    if (apks.size() == 1 || (root.empty() && apk.size() >= 8 && apk.compare(apk.size() - 8, 8, "base.apk") == 0)) {
      root = apk;
    }
  }
  auto info = std::make_unique<CacheInfo>();
  info->entryInfos = SortUnique(std::move(all), apks);
  info->dataPath = FolderOf(root.empty() ? dataPath : root);
  info->version = VersionName();
  info->language = Engine::Application::systemLanguage();
  info->zipPaths = names;
  s.root = root;

  // Saved with bare names; held with full paths.
  const std::string cachePath = ApkImpl::CachePath();
  CacheInfo held = *info;
  for (std::size_t i = 0; i < held.zipPaths.size(); ++i) held.zipPaths[i] = apks[i];
  // Set before the write because WriteCache throws on failure; the finished index and the open
  // archives then still serve this process.
  s.index = std::make_unique<const CacheInfo>(std::move(held));
  WriteCache(*info, cachePath);
  Engine::Debug::Log("[QMR] Save cache to: " + cachePath);
}

}  // namespace

// The index pointer is tested and set without a lock, so this call has to finish before other
// threads start lookups.
void ApkImpl::Initialize(const std::string& dataPath) {
  State& s = S();
  if (s.index) return;  // kept from an earlier run whose cache write failed
  if (auto cached = LoadCache(dataPath)) {
    s.index = std::move(cached);
    return;
  }
  InitAndSaveCacheInfo(dataPath);
}

bool ApkImpl::IsIndexed() { return S().index != nullptr; }

const CacheInfo& ApkImpl::Index() {
  static const CacheInfo empty;
  return S().index ? *S().index : empty;
}

const std::string& ApkImpl::Root() { return S().root; }

std::string ApkImpl::CachePath() {
  return (fs::path(Engine::Application::persistentDataPath()) / CacheFileName).string();
}

bool ApkImpl::IsSafeName(std::string_view name) {
  return !name.empty() && name.front() == '/' && Engine::Files::IsNormalRelative(name.substr(1));
}

// The path is normalised first, so "lku/./a" finds "/lku/a". An empty or invalid path throws
// instead of returning null. The pointer leads into the index and stays valid until ResetForTests
// drops it.
const EntryInfo* ApkImpl::TryGetEntry(std::string_view path) {
  const std::string name = PathHelper::NormalizeRelativePath(path, false);
  const auto& entries = Index().entryInfos;
  auto it = std::lower_bound(entries.begin(), entries.end(), name, [](const EntryInfo& e, const std::string& n) {
    return NameComparer::Compare(e.fullName, n) < 0;
  });
  if (it == entries.end() || !NameComparer::Equals(it->fullName, name)) return nullptr;
  return &*it;
}

// With "/Lku/a" and "/lku/b" at positions 0 and 1, asking for "/lku/" starts the walk at 0, finds
// the exact spelling at 1 and returns 0, so a caller that reads on from there also meets the other
// spelling.
std::int64_t ApkImpl::GetDirectoryIndex(std::string_view dir) {
  const auto& entries = Index().entryInfos;
  const auto count = static_cast<std::int64_t>(entries.size());
  auto it = std::lower_bound(entries.begin(), entries.end(), dir, [](const EntryInfo& e, std::string_view n) {
    return NameComparer::Compare(e.fullName, n) < 0;
  });
  // Folders that differ only in case share the folded range; one spelled exactly as asked must be in it.
  for (auto walk = it; walk != entries.end() && NameComparer::StartsWith(walk->fullName, dir); ++walk) {
    if (walk->fullName.compare(0, dir.size(), dir) == 0) return it - entries.begin();
  }
  // The size test keeps "/" from becoming an empty path, for which TryGetEntry throws.
  if (dir.size() > 1 && TryGetEntry(dir.substr(0, dir.size() - 1))) return -1;
  return count;
}

Engine::Zip::ZipArchive ApkImpl::ArchiveFor(const EntryInfo& entry) {
  State& s = S();
  const CacheInfo& index = Index();
  std::optional<ZipArchive> zip;
  {
    std::lock_guard lock(s.zipMutex);
    auto it = s.zipFiles.find(entry.zipIndex);
    if (it == s.zipFiles.end()) {
      it = s.zipFiles.emplace(entry.zipIndex, ZipArchive::Open(index.zipPaths.at(static_cast<std::size_t>(entry.zipIndex)))).first;
    }
    // Copies the handle out so the check below runs without the table's lock.
    zip = it->second;
  }
  bool matches = false;
  try {
    auto e = zip->Entry(entry.entryIndex);
    // Compares with "assets" + fullName without building that string: "/uno.cfg" has 8 characters,
    // so the archive's name must have 14. The match is exact in case, unlike TryGetEntry's.
    matches = e.size == entry.size && e.name.size() == entry.fullName.size() + 6 &&
              e.name.compare(0, 6, "assets") == 0 && e.name.compare(6, std::string::npos, entry.fullName) == 0;
  } catch (const Engine::Zip::ZipError&) {
    matches = false;
  }
  if (!matches) {
    std::error_code ec;
    // A failed removal is ignored so that the IOException below is what the caller sees. The index
    // in memory stays unchanged.
    fs::remove(CachePath(), ec);
    throw IOException("[QMR] The package index is out of date for " + entry.fullName + " in " + zip->Path() +
                      "; the index cache was removed and the next start scans again");
  }
  return *zip;
}

void ApkImpl::ResetForTests() {
  State& s = S();
  std::lock_guard lock(s.zipMutex);
  s.zipFiles.clear();
  s.index.reset();
  s.root.clear();
}

}  // namespace Lumeko::Union::QMR
