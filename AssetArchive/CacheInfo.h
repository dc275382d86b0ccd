// The whole package index, and the content of the cache file "_qmr.cache".
#pragma once

#include <string>
#include <vector>

#include "AssetArchive/EntryInfo.h"

namespace Lumeko::Union::QMR {

struct CacheInfo {
  std::string version;    // the host's versionName at the scan
  std::string language;   // the system language's name at the scan
  std::string dataPath;   // the folder of the package archives
  // In the file: bare archive file names. In memory after a load: the folder, "/" and the name.
  std::vector<std::string> zipPaths;
  std::vector<EntryInfo> entryInfos;  // sorted by NameComparer, names unique under it

  bool operator==(const CacheInfo&) const = default;
};

}  // namespace Lumeko::Union::QMR
