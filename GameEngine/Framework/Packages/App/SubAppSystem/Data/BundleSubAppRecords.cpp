// Reading and writing the sub-package records: the server's reply and the stored model.
#include <cmath>
#include <limits>
#include <stdexcept>

#include "GameEngine/Framework/Packages/App/SubAppSystem/Data/BundleSubAppDataModel.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/Data/BundleSubAppResponseData.h"
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonObject.h"

namespace Lumeko::App {

namespace {

// The single exit for malformed input in the readers. Being noreturn, it lets callers use the
// checked pointer or value right after the test.
[[noreturn]] void Bad(const std::string& what) { throw std::invalid_argument(what); }

// Absent and null both read as no text, which keeps them apart from an empty one. A list is
// refused; for other kinds the result is what AsString gives.
OptText Text(const LKJsonObject& json, const char* name) {
  const LKJsonObject* v = json.Find(name);
  if (!v || v->IsNull()) return std::nullopt;
  if (v->IsList()) Bad(std::string("\"") + name + "\" is not a text");
  return v->AsString();
}

// Accepts an integer, a float without a fraction, or a text that is wholly a number, and reads
// absent or null as 0. So 12, 12.0 and "12" give 12, while 12.5 and "12px" throw.
std::int64_t Integer(const LKJsonObject& json, const char* name, std::int64_t lo, std::int64_t hi) {
  const LKJsonObject* v = json.Find(name);
  if (!v || v->IsNull()) return 0;
  std::optional<std::int64_t> out;
  if (auto i = v->IntegerValue()) out = *i;
  else if (auto f = v->FloatValue()) {
    // Converting a double outside the int64 range is undefined behaviour, so the limit sits a
    // little below 2^63 (about 9.22e18) and is tested before the cast.
    if (std::isfinite(*f) && *f == std::floor(*f) && std::fabs(*f) < 9.2e18) out = static_cast<std::int64_t>(*f);
  } else if (auto s = v->StringPtr()) {
    try {
      // stoll stops at the first character it cannot use, so "12px" gives 12 with used = 2 against
      // a size of 4 and is not taken. An empty or overflowing text makes it throw, which also
      // leaves out unset.
      std::size_t used = 0;
      long long n = std::stoll(*s, &used);
      if (used == s->size()) out = n;
    } catch (const std::exception&) {
    }
  }
  // The failed conversions above all end here, together with values outside lo..hi.
  if (!out || *out < lo || *out > hi) Bad(std::string("\"") + name + "\" is not an integer in range");
  return *out;
}

std::int64_t Int64(const LKJsonObject& json, const char* name) {
  return Integer(json, name, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
}

// Absent and null give nothing; any other kind than an object is refused.
const LKJsonObject* Object(const LKJsonObject& json, const char* name) {
  const LKJsonObject* v = json.Find(name);
  if (!v || v->IsNull()) return nullptr;
  if (!v->IsDictionary()) Bad(std::string("\"") + name + "\" is not an object");
  return v;
}

// Absent or null gives nullopt and "[]" gives an empty vector; Need relies on that difference to
// refuse a missing array. One element that is not an object fails the whole read.
template <class T, class F>
std::optional<std::vector<T>> Array(const LKJsonObject& json, const char* name, F read) {
  const LKJsonObject* v = json.Find(name);
  if (!v || v->IsNull()) return std::nullopt;
  const LKJsonList* list = v->AsList();
  if (!list) Bad(std::string("\"") + name + "\" is not an array");
  std::vector<T> out;
  out.reserve(list->size());
  for (const auto& item : *list) {
    if (!item.IsDictionary()) Bad(std::string("an element of \"") + name + "\" is not an object");
    out.push_back(read(item));
  }
  return out;
}

// An element without "fileUrl" stays in the list with a null text, so the addresses after it keep
// their positions.
void ReadUrls(const LKJsonObject& json, const char* name, std::optional<std::vector<FileUrl>>* out) {
  *out = Array<FileUrl>(json, name, [](const LKJsonObject& o) { return FileUrl{Text(o, "fileUrl")}; });
}

SubPackageFunInfo ReadFunInfo(const LKJsonObject& o) {
  SubPackageFunInfo f;
  // The range is checked on the 64-bit value before narrowing, so 3000000000 throws instead of
  // wrapping to a negative id.
  f.configID = static_cast<std::int32_t>(Integer(o, "configID", std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
  f.funData = Text(o, "funData");
  return f;
}

// A reply record without one of its arrays cannot be turned into a model.
template <class T>
const std::vector<T>& Need(const std::optional<std::vector<T>>& v, const char* name) {
  if (!v) Bad(std::string("a sub-package record has no \"") + name + "\"");
  return *v;
}

// The address array must be present but may be empty. A null address becomes an empty text, as
// DownloadUrls cannot hold null.
ResourceModel Resource(const OptText& hash, std::int64_t size, const std::optional<std::vector<FileUrl>>& urls,
                       const char* name) {
  ResourceModel r;
  r.FileHash = hash;
  r.FileSize = size;
  for (const auto& u : Need(urls, name)) r.DownloadUrls.push_back(u.fileUrl.value_or(""));
  return r;
}

// Moves the resource into the base part of the keyed record, then sets the key, which may be null.
KeyResourceModel Keyed(ResourceModel r, const OptText& key) {
  KeyResourceModel k;
  static_cast<ResourceModel&>(k) = std::move(r);
  k.Key = key;
  return k;
}

// A null text is written as an explicit JSON null, which Text reads back as no text.
LKJsonObject TextJson(const OptText& t) { return t ? LKJsonObject(*t) : LKJsonObject(nullptr); }

LKJsonMap ResourceJson(const ResourceModel& r) {
  LKJsonMap m;
  m.Set("FileHash", TextJson(r.FileHash));
  m.Set("FileSize", LKJsonObject(r.FileSize));
  LKJsonList urls;
  for (const auto& u : r.DownloadUrls) urls.emplace_back(u);
  m.Set("DownloadUrls", LKJsonObject(std::move(urls)));
  return m;
}

// Key and resource members share one flat object, which is why ReadKeyed can hand the same element
// to both ReadResource and Text.
LKJsonObject KeyedListJson(const std::vector<KeyResourceModel>& list) {
  LKJsonList out;
  for (const auto& k : list) {
    LKJsonMap m;
    m.Set("Key", TextJson(k.Key));
    for (auto& e : ResourceJson(k)) m.Set(e.key, e.value);
    out.emplace_back(std::move(m));
  }
  return LKJsonObject(std::move(out));
}

// Reads what ResourceJson writes. A missing member leaves an empty hash, size 0 or no addresses
// instead of failing.
ResourceModel ReadResource(const LKJsonObject& o) {
  ResourceModel r;
  r.FileHash = Text(o, "FileHash");
  r.FileSize = Int64(o, "FileSize");
  // Stored addresses are plain texts, not objects with "fileUrl" as in the reply, so Array, which
  // demands objects, cannot read them.
  if (const LKJsonObject* urls = o.Find("DownloadUrls"); urls && !urls->IsNull()) {
    const LKJsonList* list = urls->AsList();
    if (!list) Bad("\"DownloadUrls\" is not an array");
    for (const auto& u : *list) r.DownloadUrls.push_back(u.AsString().value_or(""));
  }
  return r;
}

// A missing list becomes an empty one here; the stored form is not held to the reply's rule that
// its arrays must exist.
std::vector<KeyResourceModel> ReadKeyed(const LKJsonObject& o, const char* name) {
  auto list = Array<KeyResourceModel>(o, name, [](const LKJsonObject& e) { return Keyed(ReadResource(e), Text(e, "Key")); });
  return list ? std::move(*list) : std::vector<KeyResourceModel>{};
}

}  // namespace

// A root that is not an object gives nullopt, while a member of the wrong kind deeper down throws
// std::invalid_argument. Missing arrays and a missing "subPackageFileInfo" are accepted at this
// stage and refused later by ToDataModel.
std::optional<BundleSubAppResponseData> BundleSubAppResponseData::FromJson(const LKJsonObject& json) {
  if (!json.IsDictionary()) return std::nullopt;
  BundleSubAppResponseData r;
  r.packageName = Text(json, "packageName");
  r.subPackageData = Array<SubPackageData>(json, "subPackageData", [](const LKJsonObject& o) {
    SubPackageData d;
    d.packageIdent = Text(o, "packageIdent");
    d.packageScence = Text(o, "packageScence");
    d.name = Text(o, "name");
    d.coverUrl = Text(o, "coverUrl");
    if (const LKJsonObject* f = Object(o, "subPackageFileInfo")) {
      SubPackageFileData fd;
      fd.subPackageVerCode = Text(*f, "subPackageVerCode");
      fd.minGEVerCode = Text(*f, "minGEVerCode");
      fd.dimensionID = Text(*f, "dimensionID");
      fd.fileMD5 = Text(*f, "fileMD5");
      fd.fileSize = Int64(*f, "fileSize");
      ReadUrls(*f, "fileUrlData", &fd.fileUrlData);
      fd.codeFileMD5 = Text(*f, "codeFileMD5");
      fd.codeFileSize = Int64(*f, "codeFileSize");
      ReadUrls(*f, "codeFileUrlData", &fd.codeFileUrlData);
      d.subPackageFileInfo = std::move(fd);
    }
    d.subPackageLangFileData = Array<LangFileData>(o, "subPackageLangFileData", [](const LKJsonObject& e) {
      LangFileData l;
      l.lang = Text(e, "lang");
      l.fileMD5 = Text(e, "fileMD5");
      l.fileSize = Int64(e, "fileSize");
      ReadUrls(e, "fileUrlData", &l.fileUrlData);
      return l;
    });
    d.subPackageAncillaryFileData = Array<SegmentFileData>(o, "subPackageAncillaryFileData", [](const LKJsonObject& e) {
      SegmentFileData s;
      s.ancillaryCode = Text(e, "ancillaryCode");
      s.fileMD5 = Text(e, "fileMD5");
      s.fileSize = Int64(e, "fileSize");
      ReadUrls(e, "fileUrlData", &s.fileUrlData);
      return s;
    });
    if (const LKJsonObject* fun = Object(o, "subPackageFunInfo")) d.subPackageFunInfo = ReadFunInfo(*fun);
    return d;
  });
  return r;
}

// Flattens each reply record, with its nested file info, into one SubAppModel. It is all or
// nothing: a single record without its file info or one of its arrays throws, and no partial model
// is returned.
BundleSubAppDataModel BundleSubAppResponseData::ToDataModel() const {
  BundleSubAppDataModel model;
  for (const auto& d : Need(subPackageData, "subPackageData")) {
    if (!d.subPackageFileInfo) Bad("a sub-package record has no \"subPackageFileInfo\"");
    const SubPackageFileData& f = *d.subPackageFileInfo;
    SubAppModel m;
    m.Id = d.packageIdent;
    m.DimensionID = f.dimensionID;
    m.Scene = d.packageScence;
    m.Name = d.name;
    m.CoverImageUrl = d.coverUrl;
    m.VersionCode = f.subPackageVerCode;
    m.LowestMainVersion = f.minGEVerCode;
    m.DefaultResource = Resource(f.fileMD5, f.fileSize, f.fileUrlData, "fileUrlData");
    // The "codeFileUrlData" array is required even for a sub-app without a code archive. When it
    // is empty, GetDownloadFiles leaves "code" out.
    m.CodeResource = Resource(f.codeFileMD5, f.codeFileSize, f.codeFileUrlData, "codeFileUrlData");
    m.funInfo = d.subPackageFunInfo;
    for (const auto& l : Need(d.subPackageLangFileData, "subPackageLangFileData"))
      m.LangResources.push_back(Keyed(Resource(l.fileMD5, l.fileSize, l.fileUrlData, "fileUrlData"), l.lang));
    for (const auto& s : Need(d.subPackageAncillaryFileData, "subPackageAncillaryFileData"))
      m.SegmentResources.push_back(Keyed(Resource(s.fileMD5, s.fileSize, s.fileUrlData, "fileUrlData"), s.ancillaryCode));
    model.SubApps.push_back(std::move(m));
  }
  return model;
}

// The order is fixed: base, code, language, segments. With a base address, no code address,
// languages "en" and "fr", and two segments, asking for "en" with segments gives base, en and the
// two segments. The language must match exactly, including case, and a null key never matches.
std::vector<KeyResourceModel> SubAppModel::GetDownloadFiles(const std::string& lang, bool includeAllSegments) const {
  std::vector<KeyResourceModel> out;
  if (!DefaultResource.DownloadUrls.empty()) out.push_back(ResourceModel2KeyResourceModel(DefaultResource, "base"));
  if (!CodeResource.DownloadUrls.empty()) out.push_back(ResourceModel2KeyResourceModel(CodeResource, "code"));
  for (const auto& l : LangResources)
    if (l.Key && *l.Key == lang) out.push_back(l);
  if (includeAllSegments) out.insert(out.end(), SegmentResources.begin(), SegmentResources.end());
  return out;
}

std::vector<KeyResourceModel> SubAppModel::GetSegmentFiles(const std::string&, const std::string&) const {
  return SegmentResources;
}

KeyResourceModel SubAppModel::ResourceModel2KeyResourceModel(const ResourceModel& resourceModel, const std::string& key) {
  return Keyed(resourceModel, key);
}

// The member names written here are the ones FromJson looks up, so a rename has to be made in
// both; a name that no longer matches reads as absent and loses its value without an error.
LKJsonObject BundleSubAppDataModel::ToJson() const {
  LKJsonList apps;
  for (const auto& a : SubApps) {
    LKJsonMap m;
    m.Set("Id", TextJson(a.Id));
    m.Set("DimensionID", TextJson(a.DimensionID));
    m.Set("Scene", TextJson(a.Scene));
    m.Set("Name", TextJson(a.Name));
    m.Set("CoverImageUrl", TextJson(a.CoverImageUrl));
    m.Set("VersionCode", TextJson(a.VersionCode));
    m.Set("LowestMainVersion", TextJson(a.LowestMainVersion));
    m.Set("DefaultResource", LKJsonObject(ResourceJson(a.DefaultResource)));
    m.Set("CodeResource", LKJsonObject(ResourceJson(a.CodeResource)));
    if (a.funInfo) {
      LKJsonMap f;
      f.Set("configID", LKJsonObject(static_cast<std::int64_t>(a.funInfo->configID)));
      f.Set("funData", TextJson(a.funInfo->funData));
      m.Set("SubPackageFunInfo", LKJsonObject(std::move(f)));
    } else {
      // The explicit null is read back by Object as absent, so funInfo stays unset after a load.
      m.Set("SubPackageFunInfo", LKJsonObject(nullptr));
    }
    m.Set("LangResources", KeyedListJson(a.LangResources));
    m.Set("SegmentResources", KeyedListJson(a.SegmentResources));
    apps.emplace_back(std::move(m));
  }
  LKJsonMap root;
  root.Set("SubApps", LKJsonObject(std::move(apps)));
  return LKJsonObject(std::move(root));
}

// Absent members keep their defaults, and an absent "SubApps" gives an empty model. A member of
// the wrong kind throws, so the caller gets either a whole model or an exception.
BundleSubAppDataModel BundleSubAppDataModel::FromJson(const LKJsonObject& json) {
  if (!json.IsDictionary()) Bad("the stored sub-package list is not a JSON object");
  BundleSubAppDataModel model;
  auto apps = Array<SubAppModel>(json, "SubApps", [](const LKJsonObject& o) {
    SubAppModel m;
    m.Id = Text(o, "Id");
    m.DimensionID = Text(o, "DimensionID");
    m.Scene = Text(o, "Scene");
    m.Name = Text(o, "Name");
    m.CoverImageUrl = Text(o, "CoverImageUrl");
    m.VersionCode = Text(o, "VersionCode");
    m.LowestMainVersion = Text(o, "LowestMainVersion");
    // A resource that is missing keeps its default without addresses, and GetDownloadFiles then
    // skips it.
    if (const LKJsonObject* r = Object(o, "DefaultResource")) m.DefaultResource = ReadResource(*r);
    if (const LKJsonObject* r = Object(o, "CodeResource")) m.CodeResource = ReadResource(*r);
    if (const LKJsonObject* f = Object(o, "SubPackageFunInfo")) m.funInfo = ReadFunInfo(*f);
    m.LangResources = ReadKeyed(o, "LangResources");
    m.SegmentResources = ReadKeyed(o, "SegmentResources");
    return m;
  });
  if (apps) model.SubApps = std::move(*apps);
  return model;
}

}  // namespace Lumeko::App

namespace Lumeko::App {

namespace {
using Engine::Reflection::Value;
// A default-constructed Value stands for null; this and ValueText convert in opposite directions,
// so a null text survives a read followed by a write.
Value TextValue(const OptText& t) { return t ? Value::From(*t) : Value(); }
OptText ValueText(const Value& v) {
  if (v.IsNull()) return std::nullopt;
  return Engine::Reflection::ValueTraits<std::string>::FromValue(v);
}
}  // namespace

// Registers a nullable text under its C++ member name, going through TextValue and ValueText so
// that null passes both ways. It expands to a call on r, so it works only inside a LUMEKO_REFLECT
// body.
#define LUMEKO_TEXT_PROPERTY(R, name) \
  r.Property(#name, [](const R& m) { return TextValue(m.name); }, [](R& m, const Value& v) { m.name = ValueText(v); })

LUMEKO_REFLECT(ResourceModel) {
  r.Name("Lumeko.App.BundleSubAppDataModel.ResourceModel");
  r.Constructor<>();
  LUMEKO_TEXT_PROPERTY(ResourceModel, FileHash);
  r.Field("FileSize", &ResourceModel::FileSize);
  r.Field("DownloadUrls", &ResourceModel::DownloadUrls);
}

// ResourceModel is declared as the base, so just the added Key is registered here.
LUMEKO_REFLECT(KeyResourceModel) {
  r.Name("Lumeko.App.BundleSubAppDataModel.KeyResourceModel").Base<ResourceModel>();
  r.Constructor<>();
  LUMEKO_TEXT_PROPERTY(KeyResourceModel, Key);
}

LUMEKO_REFLECT(SubPackageFunInfo) {
  r.Name("Lumeko.App.SubPackageFunInfo");
  r.Constructor<>();
  r.Field("configID", &SubPackageFunInfo::configID);
  LUMEKO_TEXT_PROPERTY(SubPackageFunInfo, funData);
}

LUMEKO_REFLECT(SubAppModel) {
  using M = SubAppModel;
  r.Name("Lumeko.App.BundleSubAppDataModel.SubAppModel");
  r.Constructor<>();
  LUMEKO_TEXT_PROPERTY(M, Id);
  LUMEKO_TEXT_PROPERTY(M, DimensionID);
  LUMEKO_TEXT_PROPERTY(M, Scene);
  LUMEKO_TEXT_PROPERTY(M, Name);
  LUMEKO_TEXT_PROPERTY(M, CoverImageUrl);
  LUMEKO_TEXT_PROPERTY(M, VersionCode);
  LUMEKO_TEXT_PROPERTY(M, LowestMainVersion);
  r.Field("DefaultResource", &M::DefaultResource);
  r.Field("CodeResource", &M::CodeResource);
  // Registered by hand because the public name, the same as in the stored JSON, differs from the
  // member funInfo, and because the value is an optional record. Assigning null clears it.
  r.Property("SubPackageFunInfo", [](const M& m) { return m.funInfo ? Value::From(*m.funInfo) : Value(); },
             [](M& m, const Value& v) {
               if (v.IsNull()) m.funInfo.reset();
               else m.funInfo = Engine::Reflection::ValueTraits<SubPackageFunInfo>::FromValue(v);
             });
  r.Field("LangResources", &M::LangResources);
  r.Field("SegmentResources", &M::SegmentResources);
  // GetDownloadFiles is the one method registered for this type; GetSegmentFiles is not reachable
  // through this registration.
  r.Method("GetDownloadFiles", &M::GetDownloadFiles).Names("lang", "includeAllSegments");
}

#undef LUMEKO_TEXT_PROPERTY

}  // namespace Lumeko::App
