#include "GameEngine/Framework/Packages/SubAppSys/Runtime/BundlesSubAppDataCache.h"

namespace Lumeko::App {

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
  auto text = [&](std::string_view key) -> std::optional<std::string> {
    const LKJsonObject* v = json.Find(key);
    if (!v || v->IsNull()) return std::nullopt;
    return v->AsString();
  };
  d.VersionCode = text("VersionCode");
  d.LowestMainVersion = text("LowestMainVersion");
  d.DimensionID = text("DimensionID");
  d.Revision = text("Revision");
  if (const LKJsonObject* v = json.Find("IsDownloadDone"))
    if (auto i = v->IntegerValue()) d.IsDownloadDone = static_cast<std::int32_t>(*i);
  if (const LKJsonObject* v = json.Find("KeyHashs"); v && v->AsList()) {
    d.KeyHashs.emplace();
    for (const LKJsonObject& e : *v->AsList()) {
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
