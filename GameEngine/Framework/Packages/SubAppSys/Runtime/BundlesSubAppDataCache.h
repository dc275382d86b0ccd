// The per-module record of versions and package-file hashes kept in "app.version.json".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonObject.h"
#include "Platform/Reflection/TypeBuilder.h"

namespace Lumeko::App {

struct KeyHash {
  std::string Key;
  std::string FileHash;
};

class BundlesSubAppDataCache {
 public:
  std::optional<std::string> VersionCode;
  std::optional<std::string> LowestMainVersion;
  std::optional<std::string> DimensionID;
  std::optional<std::string> Revision;
  std::int32_t IsDownloadDone = 1;
  std::optional<std::vector<KeyHash>> KeyHashs;

  // Replaces the hash of an existing key (true) or appends a new entry (false).
  bool SetMD5(const std::string& key, const std::string& md5);
  std::string GetMD5(const std::string& key) const;  // "" when absent
  void ClearMD5() { KeyHashs.emplace(); }

  // Members in file order: IsDownloadDone, VersionCode, LowestMainVersion, DimensionID, Revision, KeyHashs.
  LKJsonObject ToJson() const;
  // Members by name; wrong kinds are left at their defaults.
  static BundlesSubAppDataCache FromJson(const LKJsonObject& json);
};

// Scripts reach the record (a staged module's merged record) through general access; null texts read
// as nil.
LUMEKO_REFLECTABLE(KeyHash);
LUMEKO_REFLECTABLE(BundlesSubAppDataCache);

}  // namespace Lumeko::App
