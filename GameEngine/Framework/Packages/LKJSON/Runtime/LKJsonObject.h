// One JSON value: an object (members in order), an array, a text, a 64-bit integer, a 64-bit float, a
// boolean or null; or, in a tree read from text, an absent entry where the text held no readable value.
//
// Invariants:
//  - An absent entry behaves exactly like null in every operation; only Kind() tells them apart.
//  - A tree is a value: copying copies it. AsList()/AsDictionary() give the live containers.
//  - Objects keep insertion order; setting a repeated key keeps its first position and takes the
//    last value. Lookups are linear for small objects and hashed from 17 members on.
//  - Reading a tree from several threads at once is safe; changing it is the caller's to guard.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <new>
#include <type_traits>
#include <vector>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonOptions.h"
#include "Platform/Reflection/Reflect.h"

namespace Lumeko {

class LKJsonObject;
using LKJsonList = std::vector<LKJsonObject>;

class LKJsonMap {
 public:
  struct Entry;
  LKJsonMap() = default;
  LKJsonMap(const LKJsonMap& o);
  LKJsonMap(LKJsonMap&&) noexcept;
  LKJsonMap& operator=(const LKJsonMap& o);
  LKJsonMap& operator=(LKJsonMap&&) noexcept;
  ~LKJsonMap();

  std::size_t size() const;
  bool empty() const;
  std::vector<Entry>::iterator begin();
  std::vector<Entry>::iterator end();
  std::vector<Entry>::const_iterator begin() const;
  std::vector<Entry>::const_iterator end() const;
  const Entry& at(std::size_t i) const;

  LKJsonObject* Find(std::string_view key);
  const LKJsonObject* Find(std::string_view key) const;
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  // Sets key to value: a new key goes last, a repeated one keeps its place.
  LKJsonObject& Set(std::string key, LKJsonObject value);
  // The value under key, inserting null when it is missing.
  LKJsonObject& operator[](std::string_view key);
  bool Remove(std::string_view key);
  void reserve(std::size_t n);

 private:
  friend class LKJsonParser;
  std::ptrdiff_t IndexOf(std::string_view key) const;
  void Reindex();
  // Indexes entries added in bulk; false (the index left unusable) when two keys repeat.
  bool IndexUnique();

  std::vector<Entry> entries_;
  // Prepares an empty index of `cap` slots (a power of two) and gives its slots.
  std::uint32_t* ClearIndex(std::size_t cap);

  // Open addressing in one allocation: [0] holds the slot count, then the slots (entry index + 1, 0 empty).
  std::unique_ptr<std::uint32_t[]> index_;
};

enum class LKJsonKind : std::uint8_t { Absent, Null, Bool, Integer, Float, String, List, Map, Other };

class LKJsonObject {
 public:
  LKJsonObject() noexcept = default;
  LKJsonObject(std::nullptr_t) noexcept {}  // NOLINT: implicit on purpose, like the values below
  LKJsonObject(bool v) : v_(v) {}           // NOLINT
  LKJsonObject(int v) : v_(std::int64_t(v)) {}           // NOLINT
  LKJsonObject(std::int64_t v) : v_(v) {}                // NOLINT
  LKJsonObject(double v) : v_(v) {}                      // NOLINT
  LKJsonObject(const char* s) : v_(std::string(s)) {}    // NOLINT
  LKJsonObject(std::string s) : v_(std::move(s)) {}      // NOLINT
  LKJsonObject(std::string_view s) : v_(std::string(s)) {}  // NOLINT
  LKJsonObject(LKJsonList l) : v_(std::move(l)) {}       // NOLINT
  LKJsonObject(LKJsonMap m) : v_(std::move(m)) {}        // NOLINT
  LKJsonObject(const LKJsonObject&) = default;
  LKJsonObject(LKJsonObject&&) noexcept = default;
  // Both take the source whole before this value ends: it may be a part of it (cur = *cur.Find("a")).
  LKJsonObject& operator=(const LKJsonObject& o) { return *this = LKJsonObject(o); }
  LKJsonObject& operator=(LKJsonObject&& o) noexcept {
    if (this != &o) {
      LKJsonObject held(std::move(o));
      v_ = std::move(held.v_);
      options_ = std::move(held.options_);
    }
    return *this;
  }
  // A wrapper over `inner`'s raw value (one level), holding these options.
  LKJsonObject(const LKJsonObject& inner, LKJsonOptionsPtr options) : v_(inner.v_), options_(std::move(options)) {}
  // A wrapper over any value the writer can write; a boxed LKJsonObject gives its raw value.
  static LKJsonObject FromValue(const Engine::Reflection::Value& v, LKJsonOptionsPtr options = {});
  template <class T> static LKJsonObject Of(const T& v) { return FromValue(Engine::Reflection::Value::Ref(v)); }
  static LKJsonObject Absent() {
    LKJsonObject o;
    o.v_ = AbsentTag{};
    return o;
  }

  LKJsonKind Kind() const { return v_.index(); }
  bool IsAbsent() const { return Kind() == LKJsonKind::Absent; }
  bool IsNull() const { return Kind() <= LKJsonKind::Null || (Kind() == LKJsonKind::Other && OtherValue().IsNull()); }
  const LKJsonOptionsPtr& Options() const { return options_.Get(); }
  void SetOptions(LKJsonOptionsPtr o) { options_ = OptionsSlot(std::move(o)); }

  // The raw value boxed: null, bool, int64, double, string, LKJsonList, LKJsonMap or the held value.
  Engine::Reflection::Value Raw() const;
  // True for a list and also for a map (a sequence of its pairs).
  bool IsList() const { return Kind() == LKJsonKind::List || Kind() == LKJsonKind::Map; }
  bool IsDictionary() const { return Kind() == LKJsonKind::Map; }
  bool IsString() const { return Kind() == LKJsonKind::String; }

  LKJsonList* AsList() { return v_.get_if<LKJsonList>(); }
  const LKJsonList* AsList() const { return v_.get_if<LKJsonList>(); }
  std::optional<LKJsonList> AsArray() const;
  std::optional<std::vector<Engine::Reflection::Value>> AsArray(Engine::Reflection::Type elementType) const;
  LKJsonMap* AsDictionary() { return v_.get_if<LKJsonMap>(); }
  const LKJsonMap* AsDictionary() const { return v_.get_if<LKJsonMap>(); }
  // Member lookup on a map; null for a missing key or a non-map.
  const LKJsonObject* Find(std::string_view key) const;

  // A plain tree: the same values with absent entries as null and no options.
  LKJsonObject Unwrap() const;

  // Typed views; a value that does not convert fails with std::invalid_argument or std::out_of_range.
  bool AsBool() const;
  std::int32_t AsInt() const;
  float AsFloat() const;
  // Null for null; booleans as True/False; integers in decimal; floats by their JSON text.
  std::optional<std::string> AsString() const;
  // Raw scalar access without conversion.
  const std::string* StringPtr() const { return v_.get_if<std::string>(); }
  std::optional<std::int64_t> IntegerValue() const;
  std::optional<double> FloatValue() const;
  std::optional<bool> BoolValue() const;

  // The value converted to `target` (enums, numbers, date-times, texts, lists, maps, records); a null
  // Value where the rules give none. Scalar, enum, date-time and record failures are raised.
  Engine::Reflection::Value To(Engine::Reflection::Type target) const;
  // As To, with every failure logged and T's default returned.
  template <class T> T To() const;
  template <class T> std::optional<std::vector<T>> AsList() const;
  template <class T> std::optional<std::vector<T>> AsArray() const { return AsList<T>(); }
  template <class T> std::optional<std::vector<std::pair<std::string, T>>> AsDictionary() const;

  std::size_t Hash() const;
  // The JSON text of the raw value, written without options.
  std::string ToString() const;

 private:
  friend class LKJsonParser;
  friend class LKJsonSerializer;
  struct AbsentTag {};
  // The options a node holds, in one pointer: a reference-counted box that every node of a read tree
  // shares, so a node stays small and copying it costs what copying the options pointer did.
  class OptionsSlot {
   public:
    OptionsSlot() noexcept = default;
    explicit OptionsSlot(LKJsonOptionsPtr p) : box_(p ? new Box{{1}, std::move(p)} : nullptr) {}
    OptionsSlot(const OptionsSlot& o) noexcept : box_(o.box_) {
      if (box_) box_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    OptionsSlot(OptionsSlot&& o) noexcept : box_(o.box_) { o.box_ = nullptr; }
    OptionsSlot& operator=(OptionsSlot o) noexcept {
      std::swap(box_, o.box_);
      return *this;
    }
    ~OptionsSlot() {
      if (box_ && box_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete box_;
    }
    const LKJsonOptionsPtr& Get() const { return box_ ? box_->ptr : None(); }
    explicit operator bool() const { return box_ != nullptr; }

   private:
    struct Box {
      std::atomic<std::uint32_t> refs;
      LKJsonOptionsPtr ptr;
    };
    static const LKJsonOptionsPtr& None() {
      static const LKJsonOptionsPtr none;
      return none;
    }
    Box* box_ = nullptr;
  };
  const Engine::Reflection::Value& OtherValue() const { return *v_.get<std::shared_ptr<Engine::Reflection::Value>>(); }

  // The value itself, a tagged union: ending a node tests one byte, and a scalar or a text ends without
  // a call. Kinds follow LKJsonKind.
  class Payload {
   public:
    using Other = std::shared_ptr<Engine::Reflection::Value>;
    Payload() noexcept {}
    Payload(AbsentTag) noexcept : kind_(LKJsonKind::Absent) {}
    Payload(bool v) noexcept : kind_(LKJsonKind::Bool) { u_.b = v; }
    Payload(std::int64_t v) noexcept : kind_(LKJsonKind::Integer) { u_.i = v; }
    Payload(double v) noexcept : kind_(LKJsonKind::Float) { u_.d = v; }
    Payload(std::string v) noexcept : kind_(LKJsonKind::String) { new (&u_.s) std::string(std::move(v)); }
    Payload(LKJsonList v) noexcept : kind_(LKJsonKind::List) { new (&u_.l) LKJsonList(std::move(v)); }
    Payload(LKJsonMap v) noexcept;
    Payload(Other v) noexcept : kind_(LKJsonKind::Other) { new (&u_.o) Other(std::move(v)); }
    Payload(const Payload& o);
    Payload(Payload&& o) noexcept;
    // Both assignments take the value first: the source may live inside this one.
    Payload& operator=(const Payload& o) { return *this = Payload(o); }
    Payload& operator=(Payload&& o) noexcept;
    ~Payload() {
      if (kind_ >= LKJsonKind::String) Destroy();
    }

    LKJsonKind index() const { return kind_; }
    template <class T, class... A> T& emplace(A&&... a) {
      if (kind_ >= LKJsonKind::String) Destroy();
      kind_ = LKJsonKind::Null;
      T* p = new (static_cast<void*>(&u_)) T(std::forward<A>(a)...);
      kind_ = KindOf<T>();
      return *p;
    }
    template <class T> T* get_if() { return kind_ == KindOf<T>() ? std::launder(reinterpret_cast<T*>(&u_)) : nullptr; }
    template <class T> const T* get_if() const {
      return kind_ == KindOf<T>() ? std::launder(reinterpret_cast<const T*>(&u_)) : nullptr;
    }
    template <class T> const T& get() const { return *get_if<T>(); }

   private:
    template <class T> static constexpr LKJsonKind KindOf() {
      if constexpr (std::is_same_v<T, bool>) return LKJsonKind::Bool;
      else if constexpr (std::is_same_v<T, std::int64_t>) return LKJsonKind::Integer;
      else if constexpr (std::is_same_v<T, double>) return LKJsonKind::Float;
      else if constexpr (std::is_same_v<T, std::string>) return LKJsonKind::String;
      else if constexpr (std::is_same_v<T, LKJsonList>) return LKJsonKind::List;
      else if constexpr (std::is_same_v<T, LKJsonMap>) return LKJsonKind::Map;
      else {
        static_assert(std::is_same_v<T, Other>);
        return LKJsonKind::Other;
      }
    }
    // Ends the value: texts (most of them short) here, containers out of line.
    void Destroy() noexcept {
      if (kind_ == LKJsonKind::String) u_.s.~basic_string();
      else DestroyOther();
    }
    void DestroyOther() noexcept;
    // Takes o's value into this one, which holds none.
    void Take(Payload&& o) noexcept;
    union Storage {
      Storage() noexcept {}
      ~Storage() {}
      bool b;
      std::int64_t i;
      double d;
      std::string s;
      LKJsonList l;
      LKJsonMap m;
      Other o;
    } u_;
    LKJsonKind kind_ = LKJsonKind::Null;
  };
  Payload v_;
  OptionsSlot options_;
};
LUMEKO_REFLECTABLE(LKJsonObject);

struct LKJsonMap::Entry {
  std::string key;
  LKJsonObject value;
};

// Defined here, where Entry is complete.
inline LKJsonMap::LKJsonMap(LKJsonMap&&) noexcept = default;
// Takes the source whole before this map ends: it may be a part of it.
inline LKJsonMap& LKJsonMap::operator=(LKJsonMap&& o) noexcept {
  if (this != &o) {
    LKJsonMap held(std::move(o));
    entries_ = std::move(held.entries_);
    index_ = std::move(held.index_);
  }
  return *this;
}
inline std::size_t LKJsonMap::size() const { return entries_.size(); }
inline bool LKJsonMap::empty() const { return entries_.empty(); }
inline void LKJsonMap::reserve(std::size_t n) { entries_.reserve(n); }
inline std::vector<LKJsonMap::Entry>::iterator LKJsonMap::begin() { return entries_.begin(); }
inline std::vector<LKJsonMap::Entry>::iterator LKJsonMap::end() { return entries_.end(); }
inline std::vector<LKJsonMap::Entry>::const_iterator LKJsonMap::begin() const { return entries_.begin(); }
inline std::vector<LKJsonMap::Entry>::const_iterator LKJsonMap::end() const { return entries_.end(); }
inline const LKJsonMap::Entry& LKJsonMap::at(std::size_t i) const { return entries_.at(i); }

inline LKJsonObject::Payload::Payload(LKJsonMap v) noexcept : kind_(LKJsonKind::Map) { new (&u_.m) LKJsonMap(std::move(v)); }
inline LKJsonObject::Payload::Payload(Payload&& o) noexcept { Take(std::move(o)); }
inline LKJsonObject::Payload& LKJsonObject::Payload::operator=(Payload&& o) noexcept {
  if (this != &o) {
    Payload held(std::move(o));
    if (kind_ >= LKJsonKind::String) Destroy();
    Take(std::move(held));
  }
  return *this;
}
// A moved-from value keeps its kind, empty, as the standard containers leave theirs.
inline void LKJsonObject::Payload::Take(Payload&& o) noexcept {
  switch (o.kind_) {
    case LKJsonKind::Bool: u_.b = o.u_.b; break;
    case LKJsonKind::Integer: u_.i = o.u_.i; break;
    case LKJsonKind::Float: u_.d = o.u_.d; break;
    case LKJsonKind::String: new (&u_.s) std::string(std::move(o.u_.s)); break;
    case LKJsonKind::List: new (&u_.l) LKJsonList(std::move(o.u_.l)); break;
    case LKJsonKind::Map: new (&u_.m) LKJsonMap(std::move(o.u_.m)); break;
    case LKJsonKind::Other: new (&u_.o) Other(std::move(o.u_.o)); break;
    default: break;
  }
  kind_ = o.kind_;
}

namespace LKJsonDetail {
void LogFailure(std::exception_ptr e);
}

template <class T> T LKJsonObject::To() const {
  try {
    Engine::Reflection::Value v = To(Engine::Reflection::TypeOf<T>());
    if (v.IsNull()) {
      // Records, texts and pointers have an empty form; a scalar that gives no value is a failure.
      if constexpr (std::is_class_v<T> || std::is_pointer_v<T>) return T{};
      throw std::invalid_argument("null cannot be converted to " + Engine::Reflection::TypeOf<T>().FullName());
    }
    return v.As<T>();
  } catch (...) {
    LKJsonDetail::LogFailure(std::current_exception());
    return T{};
  }
}

template <class T> std::optional<std::vector<T>> LKJsonObject::AsList() const {
  const LKJsonList* l = AsList();
  if (!l) return std::nullopt;
  std::vector<T> out;
  out.reserve(l->size());
  for (const LKJsonObject& e : *l) out.push_back(e.To<T>());
  return out;
}

template <class T> std::optional<std::vector<std::pair<std::string, T>>> LKJsonObject::AsDictionary() const {
  const LKJsonMap* m = AsDictionary();
  if (!m) return std::nullopt;
  std::vector<std::pair<std::string, T>> out;
  out.reserve(m->size());
  for (const auto& e : *m) out.emplace_back(e.key, e.value.To<T>());
  return out;
}

}  // namespace Lumeko
