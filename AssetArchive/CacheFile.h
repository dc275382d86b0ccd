// The cache file's JSON: one compact object with the keys "version", "language", "dataPath",
// "zipPaths" and "entryInfos" (objects of "fullName", "zipIndex", "entryIndex", "size").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "AssetArchive/CacheInfo.h"

namespace Lumeko::Union::QMR {

class CacheFile {
 public:
  static std::string Write(const CacheInfo& info);
  // None for anything that is not exactly that shape: a cache that does not parse is rescanned.
  static std::optional<CacheInfo> Parse(std::string_view text);
};

}  // namespace Lumeko::Union::QMR
