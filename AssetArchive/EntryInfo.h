// One indexed file of the package: its name below "assets" (beginning with "/"), archive and size.
#pragma once

#include <cstdint>
#include <string>

namespace Lumeko::Union::QMR {

struct EntryInfo {
  std::string fullName;
  std::int32_t zipIndex = 0;     // position of its archive in CacheInfo::zipPaths
  std::int64_t entryIndex = 0;   // central-directory index in that archive
  std::int64_t size = 0;         // uncompressed bytes

  bool operator==(const EntryInfo&) const = default;
};

}  // namespace Lumeko::Union::QMR
