// Value's storage, casts along registered bases, and numeric reads.
#include "Platform/Reflection/Value.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "Platform/Reflection/ReflectionError.h"
#include "Platform/Reflection/TypeOf.h"

namespace Engine::Reflection {
namespace {

bool FitsInline(const TypeInfo* t) { return t->ops.trivial && t->ops.size <= 16 && t->ops.align <= 8; }

// Searches depth first, interfaces before the base, and gives the first match. Each step applies
// the link's cast because a base subobject may sit at another address than the whole object. Types
// match by TypeInfo address.
void* Walk(const TypeInfo* t, void* p, const TypeInfo* target) {
  if (!t || !p) return nullptr;
  if (t == target) return p;
  for (const BaseLink& l : t->interfaceLinks)
    if (void* r = Walk(l.type.Info(), l.cast(p), target)) return r;
  if (t->base.type) return Walk(t->base.type.Info(), t->base.cast(p), target);
  return nullptr;
}

// A null type gives None, so a null Value reaches the throwing default of ToInt64 before its null
// data is read.
Builtin NumericKind(const TypeInfo* t) {
  if (!t) return Builtin::None;
  if (t->kind == TypeKind::Enum) return t->enumUnderlying.GetBuiltin();
  return t->builtin;
}

}  // namespace

Value::Value(const Value& other) { CopyFrom(other); }
Value::Value(Value&& other) noexcept
    : type_(other.type_), mode_(other.mode_), ptr_(std::move(other.ptr_)), ref_(other.ref_) {
  std::memcpy(inline_, other.inline_, sizeof inline_);
  // The source must become Null: a Heap mode left beside the emptied ptr_ would describe an object
  // that is gone.
  other.type_ = nullptr;
  other.mode_ = Mode::Null;
  other.ref_ = nullptr;
}
Value& Value::operator=(const Value& other) {
  if (this != &other) {
    // The clone may throw, so it is made first; *this changes only in the move, which cannot fail.
    Value copy(other);
    *this = std::move(copy);
  }
  return *this;
}
Value& Value::operator=(Value&& other) noexcept {
  // Without this test a self-move would reach the resets below and erase the value.
  if (this != &other) {
    type_ = other.type_;
    mode_ = other.mode_;
    ptr_ = std::move(other.ptr_);
    ref_ = other.ref_;
    std::memcpy(inline_, other.inline_, sizeof inline_);
    other.type_ = nullptr;
    other.mode_ = Mode::Null;
    other.ref_ = nullptr;
  }
  return *this;
}
Value::~Value() = default;

void Value::CopyFrom(const Value& other) {
  type_ = other.type_;
  mode_ = other.mode_;
  ref_ = other.ref_;
  std::memcpy(inline_, other.inline_, sizeof inline_);
  if (mode_ == Mode::Heap) {
    // Reachable through Adopt, which accepts a heap object whose type has no clone operation.
    if (!type_->ops.clone) throw ReflectionError("type cannot be copied: " + type_->fullName);
    ptr_ = type_->ops.clone(other.ptr_.get());
  } else {
    // A reference shares its owner here; for Inline and Null ptr_ is empty.
    ptr_ = other.ptr_;
  }
}

Value Value::Copy(Type type, const void* src) {
  Value v;
  if (!type || !src) return v;
  const TypeInfo* t = type.Info();
  v.type_ = t;
  // A 4-byte trivial type goes into the buffer; a 24-byte one, or one that is not trivial, needs a
  // clone.
  if (FitsInline(t)) {
    v.mode_ = Mode::Inline;
    std::memcpy(v.inline_, src, t->ops.size);
  } else {
    if (!t->ops.clone) throw ReflectionError("type cannot be copied: " + t->fullName);
    v.mode_ = Mode::Heap;
    v.ptr_ = t->ops.clone(src);
  }
  return v;
}

Value Value::Reference(Type type, void* obj, std::shared_ptr<void> owner) {
  Value v;
  if (!type || !obj) return v;
  v.type_ = type.Info();
  // Small types are not copied inline here, so writes through Data() reach the caller's object.
  v.mode_ = Mode::Ref;
  v.ref_ = obj;
  v.ptr_ = std::move(owner);
  return v;
}

Value Value::Adopt(Type type, std::shared_ptr<void> obj) {
  Value v;
  if (!type || !obj) return v;
  const TypeInfo* t = type.Info();
  v.type_ = t;
  if (FitsInline(t)) {
    v.mode_ = Mode::Inline;
    // The bytes are copied and obj is released on return, so a pointer the caller kept no longer
    // refers to this Value's data.
    std::memcpy(v.inline_, obj.get(), t->ops.size);
  } else {
    v.mode_ = Mode::Heap;
    v.ptr_ = std::move(obj);
  }
  return v;
}

void* Value::Data() const {
  switch (mode_) {
    // This address lies inside the Value itself, so it does not follow the contents when the Value
    // is moved.
    case Mode::Inline: return const_cast<unsigned char*>(inline_);
    case Mode::Heap: return ptr_.get();
    case Mode::Ref: return ref_;
    default: return nullptr;
  }
}

void* Value::DataAs(Type target) const {
  if (IsNull() || !target) return nullptr;
  // Object accepts every non-null value at its unadjusted address, with no registered link needed.
  if (target.GetBuiltin() == Builtin::Object) return Data();
  return Walk(type_, Data(), target.Info());
}

bool Value::IsNumeric() const {
  Builtin b = NumericKind(type_);
  // Relies on the order of Builtin's enumerators: a non-numeric kind placed between Bool and
  // Double would pass as numeric.
  return b >= Builtin::Bool && b <= Builtin::Double;
}

bool Value::IsIntegral() const {
  Builtin b = NumericKind(type_);
  return b >= Builtin::Bool && b <= Builtin::UInt64;
}

namespace {
template <class T> T Read(const void* p) {
  T v;
  // memcpy avoids alignment and aliasing demands on the stored bytes.
  std::memcpy(&v, p, sizeof v);
  return v;
}
}  // namespace

std::int64_t Value::ToInt64() const {
  const void* p = Data();
  switch (NumericKind(type_)) {
    case Builtin::Bool: return Read<bool>(p) ? 1 : 0;
    case Builtin::Char: return Read<char16_t>(p);
    case Builtin::SByte: return Read<std::int8_t>(p);
    case Builtin::Byte: return Read<std::uint8_t>(p);
    case Builtin::Int16: return Read<std::int16_t>(p);
    case Builtin::UInt16: return Read<std::uint16_t>(p);
    case Builtin::Int32: return Read<std::int32_t>(p);
    case Builtin::UInt32: return Read<std::uint32_t>(p);
    case Builtin::Int64: return Read<std::int64_t>(p);
    case Builtin::UInt64: {
      auto u = Read<std::uint64_t>(p);
      if (u > std::uint64_t(INT64_MAX)) detail::ThrowConversion(*this, TypeOf<std::int64_t>());
      return static_cast<std::int64_t>(u);
    }
    case Builtin::Single:
    case Builtin::Double: {
      double d = ToDouble();
      // The upper bound is exclusive because 2^63 is exact as a double but one too large for
      // int64. Negating the whole range test also rejects NaN, and trunc rejects 2.5.
      if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0) || std::trunc(d) != d)
        detail::ThrowConversion(*this, TypeOf<std::int64_t>());
      return static_cast<std::int64_t>(d);
    }
    default: detail::ThrowConversion(*this, TypeOf<std::int64_t>());
  }
}

std::uint64_t Value::ToUInt64() const {
  Builtin b = NumericKind(type_);
  // Read directly, since ToInt64 would refuse the upper half of the range.
  if (b == Builtin::UInt64) return Read<std::uint64_t>(Data());
  if (b == Builtin::Single || b == Builtin::Double) {
    double d = ToDouble();
    // Tested here and not through ToInt64, because 1e19 fits uint64 but not int64.
    if (!(d >= 0 && d < 18446744073709551616.0) || std::trunc(d) != d)
      detail::ThrowConversion(*this, TypeOf<std::uint64_t>());
    return static_cast<std::uint64_t>(d);
  }
  std::int64_t i = ToInt64();
  if (i < 0) detail::ThrowConversion(*this, TypeOf<std::uint64_t>());
  return static_cast<std::uint64_t>(i);
}

double Value::ToDouble() const {
  Builtin b = NumericKind(type_);
  if (b == Builtin::Single) return Read<float>(Data());
  if (b == Builtin::Double) return Read<double>(Data());
  // Avoids ToInt64's limit; integers above 2^53 may be rounded.
  if (b == Builtin::UInt64) return static_cast<double>(Read<std::uint64_t>(Data()));
  return static_cast<double>(ToInt64());
}

std::string Value::ToString() const {
  if (IsNull()) return "";
  if (type_->kind == TypeKind::Enum) {
    std::int64_t v = ToInt64();
    // The first constant wins when several share a value. With constants 1 and 2 only, a value of
    // 3 prints as "3".
    for (const EnumConstant& c : type_->constants)
      if (c.value == v) return c.name;
    return std::to_string(v);
  }
  char buf[64];
  switch (type_->builtin) {
    case Builtin::Bool: return Read<bool>(Data()) ? "True" : "False";
    case Builtin::String: return *static_cast<const std::string*>(Data());
    case Builtin::Char: {
      char16_t c = Read<char16_t>(Data());
      std::string s;
      // Encodes the UTF-16 unit as UTF-8: U+00E9 gives C3 A9, and U+20AC gives E2 82 AC.
      if (c < 0x80) {
        s += char(c);
      } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
      } else {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
      }
      return s;
    }
    // to_chars writes the shortest text that reads back equal and no terminator, hence the end
    // pointer. Reading as float keeps 0.1f as "0.1" instead of the longer digits of its double.
    case Builtin::Single: return std::string(buf, std::to_chars(buf, buf + sizeof buf, Read<float>(Data())).ptr);
    case Builtin::Double: return std::string(buf, std::to_chars(buf, buf + sizeof buf, Read<double>(Data())).ptr);
    case Builtin::UInt64: return std::to_string(Read<std::uint64_t>(Data()));
    default:
      if (IsNumeric()) return std::to_string(ToInt64());
      return type_->fullName;
  }
}

}  // namespace Engine::Reflection
