// The package index behind QuillmereLoader: the scan of the archives, the cache file, the lookups and
// the table of open archives.
//
// Invariants:
//  - The index (CacheInfo) is built once by Initialize and never changed afterwards, so lookups and
//    listings read it from any thread without a lock.
//  - The table of open archives is filled under one lock, so each archive is opened once; reads of an
//    entry go through the archive's own lock (Engine::Zip).
//  - A cache is used only when it parses, every index is in range, the names are sorted and unique
//    under the current folding (so a change of the case tables rebuilds it), every name passes
//    IsSafeName, and every archive it names exists and is not newer than the cache file. Opening an entry checks its name and size against the archive;
//    a mismatch fails that read and deletes the cache, so the next start scans again.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "AssetArchive/CacheInfo.h"
#include "Platform/Zip/ZipArchive.h"

namespace Lumeko::Union::QMR {

class ApkImpl {
 public:
  static constexpr const char* CacheFileName = "_qmr.cache";

  // Loads the cache, or scans the archives beside `dataPath` and saves a new cache.
  static void Initialize(const std::string& dataPath);
  static bool IsIndexed();

  // The entry of a caller path (case-insensitive), or null.
  static const EntryInfo* TryGetEntry(std::string_view path);
  // For a normalised folder path ending in "/": the index where its case-folded range begins when some
  // entry lies below it exactly as spelled; the entry count when nothing does; -1 when it names a file.
  static std::int64_t GetDirectoryIndex(std::string_view normalizedDir);

  // The open archive of an entry and that entry's checked central-directory index.
  static Engine::Zip::ZipArchive ArchiveFor(const EntryInfo& entry);

  static const CacheInfo& Index();
  static std::string CachePath();
  static const std::string& Root();

  // Whether an entry name ("/" + its path below "assets/") may be indexed: the path in normal form by
  // the one path rule (Engine::Files), so every indexed name is one a lookup can find and a copy can
  // join below its folder. Entries that fail it are skipped with a warning.
  static bool IsSafeName(std::string_view fullName);

  // Drops the index and closes the archives (tests only).
  static void ResetForTests();
};

}  // namespace Lumeko::Union::QMR
