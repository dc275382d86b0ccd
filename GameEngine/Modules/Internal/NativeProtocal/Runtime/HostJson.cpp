// HostJson over the JSON library.
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostJson.h"

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonConvert.h"
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonObject.h"

namespace Lumeko::Modules::Native::HostJson {

namespace {
// Each value gets its own shared handle, so what Member or Items returns stays valid after the
// parent's handle is released.
Data Make(LKJsonObject v) { return std::make_shared<LKJsonObject>(std::move(v)); }
}  // namespace

Data Parse(const std::string& text) {
  auto v = LKJson::Deserialize(text);
  if (!v) return nullptr;
  return Make(*v);
}

std::string Write(const Data& value) { return value ? LKJson::Serialize(*value) : "null"; }

Data String(std::string text) { return Make(LKJsonObject(std::move(text))); }
Data Bool(bool value) { return Make(LKJsonObject(value)); }
Data Int(std::int64_t value) { return Make(LKJsonObject(value)); }

Data Object(Members members) {
  LKJsonMap map;
  // A null handle is stored as a default-constructed value, so its key stays in the object.
  for (auto& [k, v] : members) map.Set(std::move(k), v ? *v : LKJsonObject());
  return Make(LKJsonObject(std::move(map)));
}

Data List(std::vector<Data> items) {
  LKJsonList list;
  // Null handles keep their place in the list, so later items do not shift.
  for (auto& i : items) list.push_back(i ? *i : LKJsonObject());
  return Make(LKJsonObject(std::move(list)));
}

bool IsObject(const Data& value) { return value && value->IsDictionary(); }
bool IsList(const Data& value) { return value && value->Kind() == LKJsonKind::List; }
bool IsString(const Data& value) { return value && value->IsString(); }

Data Member(const Data& object, const std::string& name) {
  if (!IsObject(object)) return nullptr;
  const LKJsonObject* v = object->Find(name);
  // Only a missing or absent member gives a null handle. A handle can therefore still hold a JSON
  // null, which is why the typed views below test both.
  return v && !v->IsAbsent() ? Make(*v) : nullptr;
}

Members MembersOf(const Data& object) {
  Members out;
  if (!IsObject(object)) return out;
  for (const auto& e : *object->AsDictionary()) out.emplace_back(e.key, Make(e.value));
  return out;
}

std::vector<Data> Items(const Data& list) {
  std::vector<Data> out;
  // A value that is not a list reads as an empty one, so callers that must tell the two apart
  // check IsList first.
  if (!IsList(list)) return out;
  for (const auto& e : *list->AsList()) out.push_back(Make(e));
  return out;
}

bool AsBool(const Data& value) {
  if (!value || value->IsNull()) return false;
  // A value that cannot be read as a boolean counts as false instead of failing the host call.
  try {
    return value->AsBool();
  } catch (const std::exception&) {
    return false;
  }
}

std::optional<std::int64_t> AsLong(const Data& value, std::int64_t min, std::int64_t max) {
  if (!value) return 0;
  // A failed or out-of-range conversion becomes nullopt, which keeps it distinct from the 0 of a
  // missing value.
  try {
    return LKJsonConvert::ToInteger(*value, min, max);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Tries the stored float, then the integer, then text; whatever fits none of them gives 0.
double AsDouble(const Data& value) {
  if (!value || value->IsNull()) return 0;
  if (auto f = value->FloatValue()) return *f;
  if (auto i = value->IntegerValue()) return static_cast<double>(*i);
  if (auto s = value->StringPtr()) {
    try {
      // Reads the leading number and ignores what follows: "1.5x" gives 1.5, while "abc" throws
      // and ends as 0.
      return std::stod(*s);
    } catch (const std::exception&) {
      return 0;
    }
  }
  return 0;
}

std::optional<std::string> AsText(const Data& value) {
  if (!value || value->IsNull()) return std::nullopt;
  // Strings return before any serialising, so they come back without JSON quotes; a list comes
  // back as its JSON text.
  if (auto s = value->StringPtr()) return *s;
  if (value->IsList()) return Write(value);
  return value->AsString();
}

}  // namespace Lumeko::Modules::Native::HostJson
