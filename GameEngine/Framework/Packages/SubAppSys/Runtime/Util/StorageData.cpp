/*
 * Holds the module records in memory and converts them to and from JSON text. Reading parses the
 * text, requires a list and builds one record per element; writing does the reverse in list order.
 * A newer record can either replace a stored one whole, through AddStorageInfo, or be folded in
 * field by field, through Merge, where the path fields grow by JionPath instead of being
 * overwritten.
 */
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/StorageData.h"

#include <stdexcept>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"

namespace Lumeko::SubAppSys {

namespace {

// Both path fields take a new part unless it is already one of theirs.
void FoldPath(std::string& own, const std::string& theirs) {
  if (theirs.empty()) return;
  // The newer path is treated as one part: "a|b" stays as it is for "b" and becomes "a|b|c" for
  // "c".
  own = own.empty() ? theirs : StorageData::JionPath(own, theirs, "|");
}

void TakeIfSet(std::string& own, const std::string& theirs) {
  if (!theirs.empty()) own = theirs;
}

std::string MemberText(const LKJsonObject& json, const char* name) {
  const LKJsonObject* v = json.Find(name);
  if (!v || v->IsNull()) return {};
  if (v->IsList()) throw std::invalid_argument(std::string("module record member \"") + name + "\" is not a text");
  return v->AsString().value_or("");
}

}  // namespace

// Ids are not compared here, so the caller must pick the matching record first. An isOpen of "0"
// is a non-empty text and therefore does overwrite "1".
void StorageInfo::Merge(const StorageInfo& info) {
  TakeIfSet(name, info.name);
  TakeIfSet(iconPath, info.iconPath);
  TakeIfSet(isOpen, info.isOpen);
  TakeIfSet(parent, info.parent);
  FoldPath(subpkgPath, info.subpkgPath);
  FoldPath(subsoundPath, info.subsoundPath);
  // A child's entry stamps the parent's record, not its own.
  if (!info.timestamp.empty() && info.parent.empty()) timestamp = info.timestamp;
}

// Empty fields are written too, so each record carries all its members.
LKJsonObject StorageInfo::ToJson() const {
  LKJsonMap m;
  m.Set("id", id);
  m.Set("name", name);
  m.Set("timestamp", timestamp);
  m.Set("iconPath", iconPath);
  m.Set("subpkgPath", subpkgPath);
  m.Set("subsoundPath", subsoundPath);
  m.Set("parent", parent);
  m.Set("isOpen", isOpen);
  return LKJsonObject(std::move(m));
}

StorageInfo StorageInfo::FromJson(const LKJsonObject& json) {
  if (!json.IsDictionary()) throw std::invalid_argument("a module record is not a JSON object");
  StorageInfo s;
  s.id = MemberText(json, "id");
  s.name = MemberText(json, "name");
  s.timestamp = MemberText(json, "timestamp");
  s.iconPath = MemberText(json, "iconPath");
  s.subpkgPath = MemberText(json, "subpkgPath");
  s.subsoundPath = MemberText(json, "subsoundPath");
  s.parent = MemberText(json, "parent");
  s.isOpen = MemberText(json, "isOpen");
  return s;
}

// The pointer refers into the vector: appending or removing records can invalidate it, so it must
// not be kept across such changes.
StorageInfo* StorageData::GetStorageInfo(const std::string& id) {
  for (auto& s : storageInfos)
    if (s.id == id) return &s;
  return nullptr;
}

void StorageData::AddStorageInfo(const StorageInfo& info) {
  // The whole record is overwritten, so empty fields of the new one clear the stored ones, unlike
  // in Merge.
  if (StorageInfo* s = GetStorageInfo(info.id)) *s = info;
  else storageInfos.push_back(info);
}

std::string StorageData::JionPath(const std::string& str1, const std::string& str2, const std::string& separator) {
  // An empty separator would match at every position without moving start forward, and the loop
  // below would never end.
  if (separator.empty()) return str1 == str2 ? str1 : str1 + str2;
  std::size_t start = 0;
  while (true) {
    std::size_t end = str1.find(separator, start);
    // Whole parts are compared, not substrings: for "a|bc" and "b" the parts "a" and "bc" both
    // differ, so the result is "a|bc|b". A trailing separator leaves start at the text's size,
    // which compare accepts as an empty part.
    if (str1.compare(start, end == std::string::npos ? std::string::npos : end - start, str2) == 0) return str1;
    if (end == std::string::npos) break;
    start = end + separator.size();
  }
  return str1 + separator + str2;
}

std::string StorageData::ToJsonText() const {
  LKJsonList list;
  list.reserve(storageInfos.size());
  for (const auto& s : storageInfos) list.push_back(s.ToJson());
  return LKJson::Serialize(LKJsonObject(std::move(list)));
}

StorageData StorageData::FromJsonText(const std::string& text) {
  StorageData data;
  // Blank text is answered before parsing, since it means no records yet and must not reach the
  // list check, which throws.
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) return data;
  // The lenient reader makes null of most text that is not JSON: that is no list either.
  LKJsonObject tree = LKJson::DeserializeWithoutWrapper(text);
  const LKJsonList* list = tree.Kind() == LKJsonKind::List ? tree.AsList() : nullptr;
  if (!list) throw std::invalid_argument("the module list is not a JSON array");
  // One element that is not a valid record throws out of the whole read, so the caller never gets
  // a partial list.
  for (const auto& item : *list) data.storageInfos.push_back(StorageInfo::FromJson(item));
  return data;
}

}  // namespace Lumeko::SubAppSys
