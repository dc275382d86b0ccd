// LKJsonObject's containers, typed views and plain copies.
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonConvert.h"
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonLog.h"
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonSerializer.h"

namespace Lumeko {

using Engine::Reflection::Type;
using Engine::Reflection::TypeOf;
using Engine::Reflection::Value;

namespace {
// Implements the JSON value and its ordered map. A map keeps its entries in a vector in insertion
// order; small ones are searched front to back, and from 17 entries on Set adds a hash index of
// positions beside the vector. A value holds one payload tagged by its kind, and the typed views,
// copies and hash branch on that tag. Conversions to other types go to LKJsonConvert, and the text
// of floats, lists and maps comes from LKJsonSerializer.
constexpr std::size_t kIndexFrom = 17;

// Member names are short: eight bytes per multiply, mixed so the low bits (the slot) depend on all.
std::size_t KeyHash(std::string_view key) {
  const char* p = key.data();
  // The length seeds the hash, which keeps apart keys whose loaded bytes are alike, such as "a"
  // and "aaa".
  std::size_t n = key.size();
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
  }
  // The last bytes by fixed-size loads: a copy of a variable length would be a call.
  std::uint64_t w = 0;
  if (key.size() >= 8) {
    // Loads the last eight bytes, overlapping those already mixed in: for 11 bytes the loop takes
    // 0 to 7 and this takes 3 to 10. It stays inside the key because the key has at least eight
    // bytes.
    if (n) std::memcpy(&w, key.data() + key.size() - 8, 8);
  } else if (n >= 4) {
    // Two four-byte loads cover four to seven bytes with an overlap: for six bytes they take 0 to
    // 3 and 2 to 5.
    std::uint32_t a, b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + n - 4, 4);
    w = a | (std::uint64_t(b) << 32);
  } else if (n) {
    // First, middle and last byte cover lengths one to three; for two bytes the middle and the
    // last are the same one.
    w = static_cast<unsigned char>(p[0]) | (std::uint64_t(static_cast<unsigned char>(p[n / 2])) << 8) |
        (std::uint64_t(static_cast<unsigned char>(p[n - 1])) << 16);
  }
  h = (h ^ w) * 0x94D049BB133111EBull;
  return static_cast<std::size_t>(h ^ (h >> 31));
}
}

void LKJsonDetail::LogFailure(std::exception_ptr e) { LKJsonLog::Exception(std::move(e)); }

// ---- LKJsonMap ----------------------------------------------------------------------------------

LKJsonMap::LKJsonMap(const LKJsonMap& o) : entries_(o.entries_) {
  // The index holds positions in its own buffer, so the copy builds a new one.
  if (o.index_) Reindex();
}
LKJsonMap& LKJsonMap::operator=(const LKJsonMap& o) {
  if (this != &o) {
    LKJsonMap held;  // a copy first: o may be a part of this map
    held.entries_ = o.entries_;
    if (held.entries_.size() >= kIndexFrom) held.Reindex();
    *this = std::move(held);
  }
  return *this;
}
LKJsonMap::~LKJsonMap() = default;

// The first element of the buffer holds the capacity and the slots follow it. A slot of 0 is
// empty; otherwise it holds an entry's position plus one. A buffer of the same capacity is cleared
// and reused, and the returned pointer is to the first slot.
std::uint32_t* LKJsonMap::ClearIndex(std::size_t cap) {
  if (index_ && index_[0] == cap) {
    std::fill(index_.get() + 1, index_.get() + 1 + cap, 0u);
  } else {
    index_ = std::make_unique<std::uint32_t[]>(cap + 1);
    index_[0] = static_cast<std::uint32_t>(cap);
  }
  return index_.get() + 1;
}

void LKJsonMap::Reindex() {
  // The capacity is a power of two, so that masking can replace a modulo, and at least twice the
  // entry count: 17 entries need 34 slots and get 64. The free slots are what ends a probe for a
  // missing key.
  std::size_t cap = 16;
  while (cap < entries_.size() * 2) cap *= 2;
  std::uint32_t* slots = ClearIndex(cap);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    std::size_t h = KeyHash(entries_[i].key) & (cap - 1);
    while (slots[h]) h = (h + 1) & (cap - 1);
    slots[h] = static_cast<std::uint32_t>(i + 1);
  }
}

// Builds the index and checks for duplicate keys in one pass; below 17 entries it compares pairs
// and builds nothing. When it returns false for a larger map, the index covers only the entries
// before the duplicate, so it must be rebuilt before lookups can be relied on.
bool LKJsonMap::IndexUnique() {
  const std::size_t n = entries_.size();
  if (n < kIndexFrom) {
    for (std::size_t i = 1; i < n; ++i)
      for (std::size_t j = 0; j < i; ++j)
        if (entries_[i].key == entries_[j].key) return false;
    return true;
  }
  std::size_t cap = 16;
  while (cap < n * 2) cap *= 2;
  std::uint32_t* slots = ClearIndex(cap);
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t h = KeyHash(entries_[i].key) & (cap - 1);
    for (std::uint32_t slot; (slot = slots[h]) != 0; h = (h + 1) & (cap - 1))
      if (entries_[slot - 1].key == entries_[i].key) return false;
    slots[h] = static_cast<std::uint32_t>(i + 1);
  }
  return true;
}

std::ptrdiff_t LKJsonMap::IndexOf(std::string_view key) const {
  if (!index_) {
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].key == key) return static_cast<std::ptrdiff_t>(i);
    return -1;
  }
  const std::uint32_t* slots = index_.get() + 1;
  std::size_t mask = index_[0] - 1;
  // Probes from the key's home slot and wraps at the end. An empty slot proves the key is missing,
  // because insertion would have used it.
  for (std::size_t h = KeyHash(key) & mask;; h = (h + 1) & mask) {
    std::uint32_t slot = slots[h];
    if (!slot) return -1;
    if (entries_[slot - 1].key == key) return slot - 1;
  }
}

LKJsonObject* LKJsonMap::Find(std::string_view key) {
  std::ptrdiff_t i = IndexOf(key);
  return i < 0 ? nullptr : &entries_[static_cast<std::size_t>(i)].value;
}
const LKJsonObject* LKJsonMap::Find(std::string_view key) const {
  std::ptrdiff_t i = IndexOf(key);
  return i < 0 ? nullptr : &entries_[static_cast<std::size_t>(i)].value;
}

// An existing key keeps its position and only its value is replaced. The returned reference, like
// pointers from Find, can be invalidated by a later insertion that makes the vector grow.
LKJsonObject& LKJsonMap::Set(std::string key, LKJsonObject value) {
  std::ptrdiff_t i = IndexOf(key);
  if (i >= 0) return entries_[static_cast<std::size_t>(i)].value = std::move(value);
  entries_.push_back(Entry{std::move(key), std::move(value)});
  // While the index stays at most half full the new entry is simply added: 64 slots serve up to 32
  // entries, and the 33rd leads to a rebuild with 128. The key is read back from the entry because
  // the parameter has been moved from.
  if (index_ && entries_.size() * 2 <= index_[0]) {
    std::uint32_t* slots = index_.get() + 1;
    std::size_t mask = index_[0] - 1;
    std::size_t h = KeyHash(entries_.back().key) & mask;
    while (slots[h]) h = (h + 1) & mask;
    slots[h] = static_cast<std::uint32_t>(entries_.size());
  } else if (entries_.size() >= kIndexFrom) {
    Reindex();
  }
  return entries_.back().value;
}

// Reading a missing key through this operator inserts it with a default value; use Find to look
// without changing the map.
LKJsonObject& LKJsonMap::operator[](std::string_view key) {
  if (LKJsonObject* v = Find(key)) return *v;
  return Set(std::string(key), LKJsonObject());
}

bool LKJsonMap::Remove(std::string_view key) {
  std::ptrdiff_t i = IndexOf(key);
  if (i < 0) return false;
  entries_.erase(entries_.begin() + i);
  // Erasing shifts the later entries down by one, which makes their stored positions wrong, so the
  // index is rebuilt in full.
  if (index_) Reindex();
  return true;
}

// ---- LKJsonObject -------------------------------------------------------------------------------

LKJsonObject::Payload::Payload(const Payload& o) {
  // The union members are not alive yet, so those with constructors are created in place; plain
  // assignment would act on an object that does not exist.
  switch (o.kind_) {
    case LKJsonKind::String: new (&u_.s) std::string(o.u_.s); break;
    case LKJsonKind::List: new (&u_.l) LKJsonList(o.u_.l); break;
    case LKJsonKind::Map: new (&u_.m) LKJsonMap(o.u_.m); break;
    case LKJsonKind::Other: new (&u_.o) Other(o.u_.o); break;
    case LKJsonKind::Bool: u_.b = o.u_.b; break;
    case LKJsonKind::Integer: u_.i = o.u_.i; break;
    case LKJsonKind::Float: u_.d = o.u_.d; break;
    default: break;
  }
  kind_ = o.kind_;
}

// Ends the life of a list, map or boxed payload and does nothing for other kinds, strings
// included. The tag is left as it was, so the caller must store a new payload or tag before the
// old one could be destroyed again.
void LKJsonObject::Payload::DestroyOther() noexcept {
  switch (kind_) {
    case LKJsonKind::List: u_.l.~vector(); break;
    case LKJsonKind::Map: u_.m.~LKJsonMap(); break;
    case LKJsonKind::Other: u_.o.~Other(); break;
    default: break;
  }
}

// Unboxes bool, 64-bit integer, double, string, list and map into native JSON kinds. Other types
// stay boxed as Other, so a 32-bit integer is not of kind Integer and IntegerValue gives nothing
// for it.
LKJsonObject LKJsonObject::FromValue(const Value& v, LKJsonOptionsPtr options) {
  LKJsonObject o;
  o.options_ = OptionsSlot(std::move(options));
  if (v.IsNull()) return o;
  Type t = v.GetType();
  if (t == TypeOf<LKJsonObject>()) {
    // Takes only the payload of a boxed JSON object; the options are those passed in, not the ones
    // it carried.
    o.v_ = static_cast<const LKJsonObject*>(v.Data())->v_;
    return o;
  }
  switch (t.GetBuiltin()) {
    case Engine::Reflection::Builtin::Bool: o.v_ = v.As<bool>(); return o;
    case Engine::Reflection::Builtin::Int64: o.v_ = v.As<std::int64_t>(); return o;
    case Engine::Reflection::Builtin::Double: o.v_ = v.As<double>(); return o;
    case Engine::Reflection::Builtin::String: o.v_ = v.As<std::string>(); return o;
    default: break;
  }
  if (t == TypeOf<LKJsonList>()) o.v_ = v.Get<LKJsonList>();
  else if (t == TypeOf<LKJsonMap>()) o.v_ = v.Get<LKJsonMap>();
  else o.v_ = std::make_shared<Value>(v);
  return o;
}

Value LKJsonObject::Raw() const {
  switch (Kind()) {
    case LKJsonKind::Bool: return Value::From(v_.get<bool>());
    case LKJsonKind::Integer: return Value::From(v_.get<std::int64_t>());
    case LKJsonKind::Float: return Value::From(v_.get<double>());
    case LKJsonKind::String: return Value::From(v_.get<std::string>());
    case LKJsonKind::List: return Value::From(v_.get<LKJsonList>());
    case LKJsonKind::Map: return Value::From(v_.get<LKJsonMap>());
    case LKJsonKind::Other: return OtherValue();
    default: return Value();
  }
}

std::optional<LKJsonList> LKJsonObject::AsArray() const {
  if (const LKJsonList* l = AsList()) return *l;
  return std::nullopt;
}

// An element that fails to convert throws out of this call and no partial result is returned,
// unlike ToList, which logs the failure and gives null.
std::optional<std::vector<Value>> LKJsonObject::AsArray(Type elementType) const {
  const LKJsonList* l = AsList();
  if (!l) return std::nullopt;
  std::vector<Value> out;
  out.reserve(l->size());
  for (const LKJsonObject& e : *l) out.push_back(e.To(elementType));
  return out;
}

const LKJsonObject* LKJsonObject::Find(std::string_view key) const {
  const LKJsonMap* m = AsDictionary();
  return m ? m->Find(key) : nullptr;
}

// Makes a deep copy of lists and maps in which only payloads are carried over, so the options
// attached to this value and its children are left behind.
LKJsonObject LKJsonObject::Unwrap() const {
  LKJsonObject out;
  switch (Kind()) {
    case LKJsonKind::Absent:
    case LKJsonKind::Null: return out;
    case LKJsonKind::List: {
      LKJsonList l;
      l.reserve(AsList()->size());
      for (const LKJsonObject& e : *AsList()) l.push_back(e.Unwrap());
      out.v_ = std::move(l);
      return out;
    }
    case LKJsonKind::Map: {
      LKJsonMap m;
      m.reserve(AsDictionary()->size());
      for (const auto& e : *AsDictionary()) m.Set(e.key, e.value.Unwrap());
      out.v_ = std::move(m);
      return out;
    }
    default: out.v_ = v_; return out;
  }
}

bool LKJsonObject::AsBool() const {
  if (auto b = BoolValue()) return *b;
  return LKJsonConvert::ToBool(*this);
}
std::int32_t LKJsonObject::AsInt() const {
  // The bounds passed make ToInteger throw on larger values, so the cast loses nothing.
  return static_cast<std::int32_t>(LKJsonConvert::ToInteger(*this, INT32_MIN, INT32_MAX));
}
float LKJsonObject::AsFloat() const { return static_cast<float>(LKJsonConvert::ToDouble(*this)); }

// Gives no text for null, and strings come back without quotes. A bool gives "True" or "False"
// with a capital, which differs from its JSON form.
std::optional<std::string> LKJsonObject::AsString() const {
  switch (Kind()) {
    case LKJsonKind::Absent:
    case LKJsonKind::Null: return std::nullopt;
    case LKJsonKind::String: return v_.get<std::string>();
    case LKJsonKind::Bool: return std::string(v_.get<bool>() ? "True" : "False");
    case LKJsonKind::Integer: return std::to_string(v_.get<std::int64_t>());
    case LKJsonKind::Other:
      if (OtherValue().IsNull()) return std::nullopt;
      // Boxed numbers and strings use their own text; other boxed values are written as JSON.
      if (OtherValue().IsNumeric() || OtherValue().GetType().GetBuiltin() == Engine::Reflection::Builtin::String)
        return OtherValue().ToString();
      return LKJsonSerializer::Serialize(*this, nullptr);
    default: return LKJsonSerializer::Serialize(*this, nullptr);  // floats, lists and maps by their text
  }
}

std::optional<std::int64_t> LKJsonObject::IntegerValue() const {
  if (auto* p = v_.get_if<std::int64_t>()) return *p;
  return std::nullopt;
}
std::optional<double> LKJsonObject::FloatValue() const {
  if (auto* p = v_.get_if<double>()) return *p;
  return std::nullopt;
}
std::optional<bool> LKJsonObject::BoolValue() const {
  if (auto* p = v_.get_if<bool>()) return *p;
  return std::nullopt;
}

Value LKJsonObject::To(Type target) const { return LKJsonConvert::To(*this, target); }

std::size_t LKJsonObject::Hash() const {
  switch (Kind()) {
    case LKJsonKind::Bool: return std::hash<bool>()(v_.get<bool>());
    case LKJsonKind::Integer: return std::hash<std::int64_t>()(v_.get<std::int64_t>());
    case LKJsonKind::Float: return std::hash<double>()(v_.get<double>());
    case LKJsonKind::String: return std::hash<std::string>()(v_.get<std::string>());
    // Lists and maps hash by address and not by content, so a copy with equal items normally has a
    // different hash. Null, absent and boxed values share the hash 0.
    case LKJsonKind::List: return std::hash<const void*>()(AsList());
    case LKJsonKind::Map: return std::hash<const void*>()(AsDictionary());
    default: return 0;
  }
}

std::string LKJsonObject::ToString() const { return LKJsonSerializer::Serialize(*this, nullptr); }

}  // namespace Lumeko
