// Members made from the fields the type registry lists for a bound type (ClassBinder::RegisteredFields):
// scalars read and written in place, value-type fields copied, anything else boxed through the registry.
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/Lua/ClassBinder.h"
#include "Platform/Lua/detail/GeneralAccess.h"
#include "Platform/Reflection/Reflect.h"

namespace Engine::Lua::detail {

namespace {

namespace R = Engine::Reflection;

// One record serves both accessors of a field. The two signatures are built over args.data(), so
// the record must stay at one address for as long as either overload lives; it is therefore held
// by shared_ptr and never copied.
struct RegisteredField {
  std::array<ArgInfo, 2> args;  // the object, then the value a setter takes
  Signature get, set;
  const R::FieldInfo* info = nullptr;
  // Zero is a real offset (the first field of an object), hence -1 as the marker.
  std::ptrdiff_t offset = -1;  // where the field sits in the object; -1: ask the registry each time
  R::Builtin scalar = R::Builtin::None;  // read and written in place
  const TypeBinding* value = nullptr;    // a value-type field with a binding of its own
};

// The cast is unchecked: only overloads whose data was set by AddRegisteredFields may run GetField
// or SetField.
const RegisteredField& FieldOf(const Overload& o) { return *static_cast<const RegisteredField*>(o.data.get()); }

void* Address(const RegisteredField& f, void* obj) {
  return f.offset >= 0 ? static_cast<char*>(obj) + f.offset : f.info->address(obj);
}

template <class N>
void PushNumber(lua_State* L, const void* p) {
  N n;
  // Copying the bytes asks nothing of p's alignment or declared type, so p only has to point at
  // sizeof(N) readable bytes.
  std::memcpy(&n, p, sizeof n);
  if constexpr (std::is_floating_point_v<N>) lua_pushnumber(L, static_cast<lua_Number>(n));
  else lua_pushinteger(L, static_cast<lua_Integer>(n));
}

template <class N>
void StoreNumber(void* p, ArgSlot& s) {
  N n;
  // The slot type must agree with the kind ValueArg chose: Number slots are read as double and
  // Integer slots as int64, whatever the field's own width.
  if constexpr (std::is_floating_point_v<N>) n = static_cast<N>(s.As<double>());
  else n = static_cast<N>(s.As<std::int64_t>());
  std::memcpy(p, &n, sizeof n);
}

// Tries the in-place scalar, then the value-type copy, then the registry. ValueArg sets at most
// one of scalar and value, so these cases cannot overlap.
int GetField(lua_State* L, const Overload& o, ArgSlot* s) {
  const RegisteredField& f = FieldOf(o);
  void* obj = s[0].As<void*>();
  const void* p = Address(f, obj);
  switch (f.scalar) {
    case R::Builtin::Bool: lua_pushboolean(L, *static_cast<const bool*>(p)); return 1;
    case R::Builtin::Char: PushNumber<char16_t>(L, p); return 1;
    case R::Builtin::SByte: PushNumber<std::int8_t>(L, p); return 1;
    case R::Builtin::Byte: PushNumber<std::uint8_t>(L, p); return 1;
    case R::Builtin::Int16: PushNumber<std::int16_t>(L, p); return 1;
    case R::Builtin::UInt16: PushNumber<std::uint16_t>(L, p); return 1;
    case R::Builtin::Int32: PushNumber<std::int32_t>(L, p); return 1;
    case R::Builtin::UInt32: PushNumber<std::uint32_t>(L, p); return 1;
    case R::Builtin::Int64: PushNumber<std::int64_t>(L, p); return 1;
    case R::Builtin::UInt64: PushNumber<std::uint64_t>(L, p); return 1;
    case R::Builtin::Single: PushNumber<float>(L, p); return 1;
    case R::Builtin::Double: PushNumber<double>(L, p); return 1;
    case R::Builtin::String: Stack<std::string>::Push(L, *static_cast<const std::string*>(p)); return 1;
    default: break;
  }
  if (f.value) {
    // The script gets its own copy: ptr must lead to the box's storage, not to the field, so
    // changing the copy leaves the object untouched until the script assigns it back.
    Box* box = NewBox(L, f.value, BoxKind::Value, f.value->valueSize);
    f.value->copyValue(BoxStorage(box), p);
    box->ptr = BoxStorage(box);
    return 1;
  }
  PushBoxed(L, f.info->get(obj));
  return 1;
}

// Mirrors GetField's order of cases. s[1] holds whatever ValueArg asked for, so a new case here
// needs a matching kind there.
int SetField(lua_State*, const Overload& o, ArgSlot* s) {
  const RegisteredField& f = FieldOf(o);
  void* obj = s[0].As<void*>();
  void* p = Address(f, obj);
  switch (f.scalar) {
    case R::Builtin::Bool: *static_cast<bool*>(p) = s[1].As<bool>(); return 0;
    case R::Builtin::Char: StoreNumber<char16_t>(p, s[1]); return 0;
    case R::Builtin::SByte: StoreNumber<std::int8_t>(p, s[1]); return 0;
    case R::Builtin::Byte: StoreNumber<std::uint8_t>(p, s[1]); return 0;
    case R::Builtin::Int16: StoreNumber<std::int16_t>(p, s[1]); return 0;
    case R::Builtin::UInt16: StoreNumber<std::uint16_t>(p, s[1]); return 0;
    case R::Builtin::Int32: StoreNumber<std::int32_t>(p, s[1]); return 0;
    case R::Builtin::UInt32: StoreNumber<std::uint32_t>(p, s[1]); return 0;
    case R::Builtin::Int64: StoreNumber<std::int64_t>(p, s[1]); return 0;
    case R::Builtin::UInt64: StoreNumber<std::uint64_t>(p, s[1]); return 0;
    case R::Builtin::Single: StoreNumber<float>(p, s[1]); return 0;
    case R::Builtin::Double: StoreNumber<double>(p, s[1]); return 0;
    case R::Builtin::String: *static_cast<std::string*>(p) = std::string(s[1].As<std::string_view>()); return 0;
    default: break;
  }
  // The slot holds a pointer to the script's value; it is boxed under the field's own type because
  // the registry's set takes a Value.
  if (f.value) f.info->set(obj, R::Value::Copy(f.info->FieldType(), s[1].As<void*>()));
  else f.info->set(obj, s[1].As<R::Value>());
  return 0;
}

// How a setter takes the field's value; also decides how the field is read.
ArgInfo ValueArg(RegisteredField& f) {
  R::Type t = f.info->FieldType();
  R::Builtin b = t.GetBuiltin();
  ArgInfo a;
  // Any builtin accepted here ends up in f.scalar and needs a case in both switches above. Without
  // one, SetField would fall through to its last branch and read an Integer slot as a boxed Value.
  // The range test also relies on the enum's order from Char to UInt64.
  if (b == R::Builtin::Bool) {
    a.kind = ArgKind::Bool;
  } else if (b >= R::Builtin::Char && b <= R::Builtin::UInt64) {
    a.kind = ArgKind::Integer;
    a.checkedWhileConverted = true;
  } else if (b == R::Builtin::Single || b == R::Builtin::Double) {
    a.kind = ArgKind::Number;
    a.checkedWhileConverted = true;
  } else if (b == R::Builtin::String) {
    a.kind = ArgKind::Text;
  } else {
    const TypeBinding* vt = t.IsValueType() ? BindingForType(t) : nullptr;
    // The choice is made once, while the owner is being bound: if no usable binding is found now,
    // the field stays boxed. Returning early leaves scalar at None, which sends both switches to
    // their default.
    if (vt && vt->kind == TypeKind::Value && vt->copyValue) {
      f.value = vt;
      a.kind = ArgKind::Value;
      a.key = vt->key;
      return a;
    }
    a.kind = ArgKind::Converted;
    a.codec = &kConverted<R::Value>;
    a.name = &Stack<R::Value>::Name;
    return a;
  }
  f.scalar = b;
  return a;
}

}  // namespace

void AddRegisteredFields(TypeBinding& binding, R::Type type, ArgKind objectKind, const void* key, const void* sample,
                         std::size_t size) {
  // Thrown before the loop, so a failure here adds no members to the binding.
  if (type.IsNull()) throw std::logic_error("the type registry does not describe " + binding.fullName);
  for (const R::FieldInfo* info : type.DeclaredFields()) {
    if (!info->IsPublic() || !info->IsScriptVisible() || info->IsStatic()) continue;
    auto f = std::make_shared<RegisteredField>();
    f->info = info;
    const char* base = static_cast<const char*>(sample);
    const char* at = static_cast<const char*>(info->address(const_cast<void*>(sample)));
    // An address inside the sample means the field sits at a fixed place in the object. With a
    // sample at 1000 of size 64, address 1024 gives offset 24, while 1064 is outside and leaves
    // -1, so Address asks the registry on each access.
    if (at >= base && at < base + size) f->offset = at - base;
    f->args[0].kind = objectKind;
    f->args[0].key = key;
    // Needed for read-only fields too, since it also sets the scalar or value that GetField reads.
    f->args[1] = ValueArg(*f);
    // The getter's signature covers only args[0], the setter's both entries of the same array.
    f->get = Signature{f->args.data(), 1, 1};
    f->set = Signature{f->args.data(), 2, 2};
    Accessor& a = TypeBinding::Named(binding.properties, info->Name());
    a.get = NewBound(&a.name, f->get, &GetField, 0);
    // Each overload holds its own share of the record, which keeps args alive under the
    // signatures.
    a.get->data = f;
    // The getter is already in place, so a read-only field simply gains no setter here.
    if (info->IsReadOnly()) continue;
    a.set = NewBound(&a.name, f->set, &SetField, 0);
    a.set->data = f;
  }
}

}  // namespace Engine::Lua::detail
