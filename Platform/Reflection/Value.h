// A boxed value of any registered type: null, a copy held by value, or a reference to an object.
//
// Invariants:
//  - A by-value Value owns its copy: copying the Value copies the object (small trivial values live
//    inline, others on the heap). A reference Value points at an object it does not copy; copying it
//    shares the object. `owner` keeps a shared object alive; a non-owning reference (Ref) must not
//    outlive its object.
//  - Value is a handle: const-ness of the Value does not protect the held object (Data() is mutable),
//    so members can be set through a const Value&.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Reflection/Type.h"

namespace Engine::Reflection {

class Value {
 public:
  Value() noexcept = default;
  Value(std::nullptr_t) noexcept {}  // NOLINT: null converts implicitly
  Value(const Value& other);
  Value(Value&& other) noexcept;
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value();

  // A copy of `v` (std::shared_ptr<T> and T* give references instead; see ValueTraits).
  template <class T> static Value From(T&& v);
  // A non-owning reference to `obj`; the most-derived registered type when T is polymorphic.
  template <class T> static Value Ref(T& obj);
  // A shared reference that keeps `obj` alive; null for an empty pointer.
  template <class T> static Value Shared(std::shared_ptr<T> obj);

  static Value Copy(Type type, const void* src);
  static Value Reference(Type type, void* obj, std::shared_ptr<void> owner = {});
  // Takes over heap storage made by the type's own create/clone operation as a by-value Value.
  static Value Adopt(Type type, std::shared_ptr<void> obj);

  bool IsNull() const { return mode_ == Mode::Null; }
  bool IsReference() const { return mode_ == Mode::Ref; }
  Type GetType() const { return Type(type_); }
  void* Data() const;
  // The object's address seen as `target` (itself, a base or an interface); null when not assignable.
  void* DataAs(Type target) const;
  const std::shared_ptr<void>& Owner() const { return ptr_; }

  // The object as T when its type is T or derives from T; null otherwise.
  template <class T> T* TryGet() const;
  // As TryGet, failing with ReflectionError instead of giving null.
  template <class T> T& Get() const;
  // The value converted to T: numbers convert between numeric kinds and enums (range-checked),
  // references to shared_ptr<T> or T*, null to an empty value of pointer types. Fails with ReflectionError.
  template <class T> T As() const;

  // Numbers, booleans, characters and enums.
  bool IsNumeric() const;
  bool IsIntegral() const;  // numeric and not a float kind
  std::int64_t ToInt64() const;   // range-checked; floats must be whole
  std::uint64_t ToUInt64() const;
  double ToDouble() const;
  // Text form: scalars in invariant decimal ("True"/"False" for booleans), texts as they are, enums by
  // constant name, anything else by its type's full name.
  std::string ToString() const;

 private:
  enum class Mode : std::uint8_t { Null, Inline, Heap, Ref };
  void CopyFrom(const Value& other);

  const TypeInfo* type_ = nullptr;
  Mode mode_ = Mode::Null;
  alignas(8) unsigned char inline_[16] = {};
  std::shared_ptr<void> ptr_;  // Heap: the owned copy; Ref: the keep-alive owner (may be empty)
  void* ref_ = nullptr;        // Ref: the object's address
};

}  // namespace Engine::Reflection

// Member descriptions and the templates above (TypeOf.h, included by MemberInfo.h) follow.
#include "Platform/Reflection/MemberInfo.h"
