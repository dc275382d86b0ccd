/*
 * Keeps a list of keys and hashes, searched from the front, and converts the whole record to and
 * from JSON and to the reflected form that scripts use. Both forms keep a null text apart from an
 * empty one, and a null hash list apart from an empty list, so code that adds a member has to
 * carry that difference through ToJson, FromJson and the reflection block alike.
 */
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/BundlesSubAppDataCache.h"

namespace Lumeko::App {

// Overwrites in place so that a key set twice here keeps one entry: "a" with "1" and then "a" with
// "2" returns false, then true, and leaves only "2".
bool BundlesSubAppDataCache::SetMD5(const std::string& key, const std::string& md5) {
  if (!KeyHashs) KeyHashs.emplace();
  for (auto& k : *KeyHashs)
    if (k.Key == key) {
      k.FileHash = md5;
      return true;
    }
  KeyHashs->push_back({key, md5});
  return false;
}

// Gives "" for a null list, an unknown key and a stored empty hash alike. If a loaded list repeats
// a key, the first entry wins, the same one SetMD5 would change.
std::string BundlesSubAppDataCache::GetMD5(const std::string& key) const {
  if (!KeyHashs) return "";
  for (const auto& k : *KeyHashs)
    if (k.Key == key) return k.FileHash;
  return "";
}

LKJsonObject BundlesSubAppDataCache::ToJson() const {
  auto text = [](const std::optional<std::string>& s) { return s ? LKJsonObject(*s) : LKJsonObject(nullptr); };
  LKJsonMap m;
  m.Set("IsDownloadDone", LKJsonObject(static_cast<std::int64_t>(IsDownloadDone)));
  m.Set("VersionCode", text(VersionCode));
  m.Set("LowestMainVersion", text(LowestMainVersion));
  m.Set("DimensionID", text(DimensionID));
  m.Set("Revision", text(Revision));
  // A null list is written as null and an empty one as an empty list, so FromJson can restore
  // either.
  if (KeyHashs) {
    LKJsonList list;
    for (const auto& k : *KeyHashs) {
      LKJsonMap e;
      e.Set("Key", LKJsonObject(k.Key));
      e.Set("FileHash", LKJsonObject(k.FileHash));
      list.emplace_back(std::move(e));
    }
    m.Set("KeyHashs", LKJsonObject(std::move(list)));
  } else {
    m.Set("KeyHashs", LKJsonObject(nullptr));
  }
  return LKJsonObject(std::move(m));
}

BundlesSubAppDataCache BundlesSubAppDataCache::FromJson(const LKJsonObject& json) {
  BundlesSubAppDataCache d;
  // An absent member and an explicit null both become nullopt.
  auto text = [&](std::string_view key) -> std::optional<std::string> {
    const LKJsonObject* v = json.Find(key);
    if (!v || v->IsNull()) return std::nullopt;
    return v->AsString();
  };
  d.VersionCode = text("VersionCode");
  d.LowestMainVersion = text("LowestMainVersion");
  d.DimensionID = text("DimensionID");
  d.Revision = text("Revision");
  // With no usable integer the field keeps its initial 1.
  if (const LKJsonObject* v = json.Find("IsDownloadDone"))
    if (auto i = v->IntegerValue()) d.IsDownloadDone = static_cast<std::int32_t>(*i);
  if (const LKJsonObject* v = json.Find("KeyHashs"); v && v->AsList()) {
    // Created before the loop, so an empty list in the file loads as an empty list and not as
    // null.
    d.KeyHashs.emplace();
    for (const LKJsonObject& e : *v->AsList()) {
      // Entries that are not objects are skipped. An object lacking Key or FileHash is still
      // added, with "" in that place, and repeated keys are not merged.
      if (!e.IsDictionary()) continue;
      KeyHash k;
      if (const LKJsonObject* key = e.Find("Key"); key && !key->IsNull()) k.Key = key->AsString().value_or("");
      if (const LKJsonObject* h = e.Find("FileHash"); h && !h->IsNull()) k.FileHash = h->AsString().value_or("");
      d.KeyHashs->push_back(std::move(k));
    }
  }
  return d;
}

}  // namespace Lumeko::App

namespace Lumeko::App {

namespace {
using Engine::Reflection::Value;
// Together with ValueText this maps nullopt to a null Value and back, for the text properties
// below.
Value TextValue(const std::optional<std::string>& t) { return t ? Value::From(*t) : Value(); }
std::optional<std::string> ValueText(const Value& v) {
  if (v.IsNull()) return std::nullopt;
  return Engine::Reflection::ValueTraits<std::string>::FromValue(v);
}
}  // namespace

LUMEKO_REFLECT(KeyHash) {
  r.Name("Lumeko.App.KeyHash");
  r.Constructor<>();
  r.Field("Key", &KeyHash::Key);
  r.Field("FileHash", &KeyHash::FileHash);
}

// The quoted names are what reflected access looks up, so a C++ member can be renamed freely but
// changing a string breaks the scripts that use it. Optional members are registered as getter and
// setter pairs to let null pass both ways.
LUMEKO_REFLECT(BundlesSubAppDataCache) {
  using R = BundlesSubAppDataCache;
  r.Name("Lumeko.App.BundlesSubAppDataCache");
  r.Constructor<>();
  r.Property("VersionCode", [](const R& d) { return TextValue(d.VersionCode); },
             [](R& d, const Value& v) { d.VersionCode = ValueText(v); });
  r.Property("LowestMainVersion", [](const R& d) { return TextValue(d.LowestMainVersion); },
             [](R& d, const Value& v) { d.LowestMainVersion = ValueText(v); });
  r.Property("DimensionID", [](const R& d) { return TextValue(d.DimensionID); },
             [](R& d, const Value& v) { d.DimensionID = ValueText(v); });
  r.Property("Revision", [](const R& d) { return TextValue(d.Revision); },
             [](R& d, const Value& v) { d.Revision = ValueText(v); });
  r.Field("IsDownloadDone", &R::IsDownloadDone);
  r.Property("KeyHashs", [](const R& d) { return d.KeyHashs ? Value::From(*d.KeyHashs) : Value(); },
             [](R& d, const Value& v) {
               // Assigning null drops the list, whereas ClearMD5 leaves an empty one; ToJson
               // writes the two differently.
               if (v.IsNull()) d.KeyHashs.reset();
               else d.KeyHashs = Engine::Reflection::ValueTraits<std::vector<KeyHash>>::FromValue(v);
             });
  r.Method("SetMD5", &R::SetMD5).Names("key", "md5");
  r.Method("GetMD5", &R::GetMD5).Names("key");
  r.Method("ClearMD5", &R::ClearMD5);
}

}  // namespace Lumeko::App
