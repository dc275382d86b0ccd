/*
 * Forwards small requests to the host and keeps the list of module records stored in the host's
 * shared preferences. Both record setters parse their texts first and then call
 * MergeIntoStoredList, which reads the list once, folds each record in through MergeSubModuleInfo
 * and writes the result back once. No lock covers that read and write, so updates must not run in
 * parallel. Host requests that fail are answered with a default value or a log line.
 */
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppSysUtility.h"

#include <cmath>
#include <exception>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/JsonFailure.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostJson.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeProtocol.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/OpenProtocol.h"

namespace Lumeko::SubAppSys {

namespace J = Modules::Native::HostJson;
using Modules::Native::NativeProtocol;
using Modules::Native::OpenProtocol;

namespace {

std::shared_ptr<Log::ILog> Logger() { return Log::LogManager::GetTypeLogger("Lumeko.Modules.SubAppSys.SubAppSysUtility"); }

// A record text as a record; nothing (logged) when it is no JSON object of texts.
std::optional<StorageInfo> ReadRecord(const std::string& text) {
  try {
    LKJsonObject tree = LKJson::DeserializeWithoutWrapper(text);
    return StorageInfo::FromJson(tree);
  } catch (const std::exception& e) {
    LogJsonFailure(*Logger(), e);
    return std::nullopt;
  }
}

}  // namespace

void SubAppSysUtility::ShowToast(const std::string& value) { NativeProtocol::ShowToast(value); }

void SubAppSysUtility::ShowVerify(int kind, const std::string& place, std::function<void(const std::string&)> callback) {
  // The number travels as text: kind 3 and place "0" become {"kind":"3","place":"0"}.
  std::string args = J::Write(J::Object({{"kind", J::String(std::to_string(kind))}, {"place", J::String(place)}}));
  // The wrapper makes an absent callback harmless, since calling an empty std::function throws.
  NativeProtocol::ShowVerify(args, [callback = std::move(callback)](const std::string& answer) {
    if (callback) callback(answer);
  });
}

int SubAppSysUtility::GetAge4Umeng() {
  auto [ok, data] = OpenProtocol::Invoke("util/getAge4Umeng");
  // The limits handed to AsLong are those of a 32-bit integer, so the cast to int does not cut the
  // value.
  return ok ? static_cast<int>(J::AsLong(data, INT32_MIN, INT32_MAX).value_or(-1)) : -1;
}

double SubAppSysUtility::GetSDAvailableSizeByte() {
  auto [ok, data] = OpenProtocol::Invoke("util/getSDAvailableSizeByte");
  if (!ok || !data) return -1;
  // The answer may be an integer, a float or a text holding a number; v stays empty for anything
  // else.
  std::optional<double> v;
  if (auto i = data->IntegerValue()) v = static_cast<double>(*i);
  else if (auto f = data->FloatValue()) v = *f;
  else if (auto s = data->StringPtr()) {
    try {
      std::size_t used = 0;
      double d = std::stod(*s, &used);
      // std::stod stops at the first character it cannot use, so "12 MB" would pass as 12.
      // Requiring the whole text to be consumed rejects it.
      if (used == s->size()) v = d;
    } catch (const std::exception&) {
    }
  }
  // std::stod also accepts "inf" and "nan", which must not reach callers as a size.
  return v && std::isfinite(*v) ? *v : -1;
}

void SubAppSysUtility::SetSharedPreferences(const std::string& key, const std::string& value) {
  NativeProtocol::SetSharedPreferences(key, value);
}

std::string SubAppSysUtility::GetSharedPreferences(const std::string& key, const std::string& defaultValue) {
  return NativeProtocol::GetSharedPreferences(key, defaultValue).value_or(defaultValue);
}

// Merges newItem into the record of id and, when newItem names a parent, into that parent's record
// too. The parent is taken from newItem alone: an update without one changes just its own record,
// even if the stored record has a parent. Records are edited as copies and put back with
// AddStorageInfo.
StorageData SubAppSysUtility::MergeSubModuleInfo(const std::string& id, const StorageInfo& newItem, StorageData storageData) {
  StorageInfo record;
  if (const StorageInfo* found = storageData.GetStorageInfo(id)) record = *found;
  else record.id = id;
  record.Merge(newItem);
  if (!newItem.parent.empty()) {
    // A child's paths and open state are collected in its parent's record as well.
    StorageInfo parent;
    // When a module is its own parent, the fold starts from the record merged above and ends up in
    // it again. Two separate copies would overwrite each other when added.
    if (newItem.parent == id) parent = record;
    else if (const StorageInfo* found = storageData.GetStorageInfo(newItem.parent)) parent = *found;
    else parent.id = newItem.parent;
    // Just these three fields go up, so other values of the child, such as its timestamp, stay out
    // of the parent's record. The fold goes up one level and does not reach the parent's own
    // parent.
    StorageInfo folded;
    folded.subpkgPath = newItem.subpkgPath;
    folded.subsoundPath = newItem.subsoundPath;
    folded.isOpen = newItem.isOpen;
    parent.Merge(folded);
    if (newItem.parent == id) record = parent;
    else storageData.AddStorageInfo(parent);
  }
  storageData.AddStorageInfo(record);
  return storageData;
}

bool SubAppSysUtility::MergeIntoStoredList(const std::vector<std::pair<std::string, StorageInfo>>& records) {
  StorageData list;
  try {
    // The default "[]" lets the first update start from an empty list.
    list = StorageData::FromJsonText(GetSharedPreferences(CHILD_PACKAGE_LIST, "[]"));
  } catch (const std::exception& e) {
    Logger()->Error(std::string("\"") + CHILD_PACKAGE_LIST + "\" is not a JSON array of module records, left as it is: " +
                    e.what());
    return false;
  }
  // Each merge works on the result of the one before, so several records for one id or one parent
  // build up in the order given.
  for (const auto& [id, record] : records) list = MergeSubModuleInfo(id, record, std::move(list));
  SetSharedPreferences(CHILD_PACKAGE_LIST, list.ToJsonText());
  // True means the merged list was handed to the host; SetSharedPreferences gives no result to
  // check.
  return true;
}

bool SubAppSysUtility::SetSubModuleInfo(const std::optional<std::string>& id, const std::optional<std::string>& keyValueObject) {
  if (!id || id->empty() || !keyValueObject) return false;
  auto record = ReadRecord(*keyValueObject);
  if (!record) return false;
  return MergeIntoStoredList({{*id, *record}});
}

bool SubAppSysUtility::SetSubModuleInfos(const RecordTexts& infos) {
  if (infos.empty()) return false;
  // All texts are parsed before the first merge, so the batch is all or nothing: if the second of
  // three does not read, the first is not stored either.
  std::vector<std::pair<std::string, StorageInfo>> records;
  for (const auto& [id, text] : infos) {
    auto record = ReadRecord(text);
    if (!record) return false;
    records.emplace_back(id, *record);
  }
  return MergeIntoStoredList(records);
}

void SubAppSysUtility::OpenCocosData(const std::vector<std::pair<std::string, std::string>>& infos) {
  J::Members members;
  for (const auto& [k, v] : infos) members.emplace_back(k, J::String(v));
  // The host gets the pairs as JSON text inside a JSON string, {"params":"{\"k\":\"v\"}"}, hence
  // the two layers of writing. The outcome is logged and not returned.
  auto [ok, data] = OpenProtocol::Invoke("lumeko://game/openGame",
                                         J::Object({{"params", J::String(J::Write(J::Object(std::move(members))))}}));
  (void)data;
  Logger()->Info(ok ? "OpenModule success " : "OpenModule fail ");
}

}  // namespace Lumeko::SubAppSys
