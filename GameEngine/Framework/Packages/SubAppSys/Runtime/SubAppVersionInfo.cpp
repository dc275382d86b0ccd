/*
 * Builds a module's version and its launch entries from parsed JSON. Both readers take their texts
 * through Member, which gives an empty text for a missing or null member; the version constructor
 * then turns empty texts into its defaults, while an entry keeps them empty.
 */
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/SubAppVersionInfo.h"

#include "GameEngine/Framework/Packages/SubAppSys/Runtime/SubAppEntryData.h"

namespace Lumeko::App {

namespace {
std::string Member(const LKJsonObject& obj, std::string_view key) {
  const LKJsonObject* v = obj.Find(key);
  if (!v || v->IsNull()) return {};
  if (auto s = v->AsString()) return *s;
  return {};
}
}  // namespace

SubAppVersionInfo::SubAppVersionInfo(std::string versionCode, std::string lowestMainVersion, std::string revision)
    : Revision(revision.empty() ? "-1" : std::move(revision)),
      VersionCode(versionCode.empty() ? "0.0.0" : std::move(versionCode)),
      LowestMainVersion(lowestMainVersion.empty() ? "0.0.0" : std::move(lowestMainVersion)) {}

SubAppVersionInfo SubAppVersionInfo::FromJson(const LKJsonObject* json) {
  if (!json || !json->IsDictionary()) return {};
  std::string version = Member(*json, "version");
  std::string versionCode = version, lowest = version;
  std::string revision = Member(*json, "revision");
  // The overrides test for presence, not content: a "VersionCode" that is found but has no text
  // still replaces "version" and ends as "0.0.0". For "version" 1.2.0 with "LowestMainVersion"
  // 1.0.0 and nothing else, the result is code 1.2.0, lowest 1.0.0 and revision -1.
  if (json->Find("Revision")) revision = Member(*json, "Revision");
  if (json->Find("VersionCode")) versionCode = Member(*json, "VersionCode");
  if (json->Find("LowestMainVersion")) lowest = Member(*json, "LowestMainVersion");
  return SubAppVersionInfo(versionCode, lowest, revision);
}

std::optional<SubAppEntryData> SubAppEntryData::FromJson(const LKJsonObject& json) {
  if (!json.IsDictionary()) return std::nullopt;
  SubAppEntryData e;
  e.label = Member(json, "label");
  e.resKey = Member(json, "resKey");
  // Options of another kind than an object are treated as if the entry had none, so the entry
  // itself is still accepted.
  if (const LKJsonObject* o = json.Find("options"); o && o->IsDictionary()) e.options = *o;
  else e.options = LKJsonObject::Absent();
  return e;
}

}  // namespace Lumeko::App
