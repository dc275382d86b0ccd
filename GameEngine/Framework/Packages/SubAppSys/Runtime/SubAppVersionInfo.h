// The version of a module as its "app.version.json" gives it.
#pragma once

#include <string>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonObject.h"

namespace Lumeko::App {

class SubAppVersionInfo {
 public:
  SubAppVersionInfo() : SubAppVersionInfo("", "", "") {}
  // Empty texts take the defaults "0.0.0", "0.0.0" and "-1".
  SubAppVersionInfo(std::string versionCode, std::string lowestMainVersion, std::string revision);

  // Absent or not an object: the default version. "version" fills both version texts unless
  // "VersionCode" / "LowestMainVersion" replace them; "Revision" replaces "revision".
  static SubAppVersionInfo FromJson(const Lumeko::LKJsonObject* json);

  std::string Revision;
  std::string VersionCode;
  std::string LowestMainVersion;
};

}  // namespace Lumeko::App
