// Conversions between Lua values and the registry's boxed values (the host's `object`).
#include "Platform/Lua/detail/GeneralAccess.h"
#include "Platform/Lua/detail/HostTypes.h"
#include "Platform/Lua/detail/Stack.h"

extern "C" {
#include <lauxlib.h>
}

namespace Engine::Lua {

// Moves values across the Lua stack in both directions. BoxedAt reads a stack slot into a boxed
// value and PushBoxed does the reverse, trying builtins first, then enums, containers and finally
// bound types. Objects held by reference go through PushObjectRaw, which looks for a cached
// userdata before making one, while values and copies get a fresh userdata. A null type or null
// value becomes nil.
void Stack<Reflection::Type>::Push(lua_State* L, const Reflection::Type& t) {
  if (t.IsNull()) {
    lua_pushnil(L);
    return;
  }
  PushValueType(L, HostType{BindingRegistry::Instance().FindByType(t.CppType()), t});
}

namespace detail {

LuaValue ValueAt(lua_State* L, int idx) { return LuaValue::FromStack(L, idx); }

void PushObjectRaw(lua_State* L, const TypeBinding* type, void* ptr, std::shared_ptr<void> owner) {
  // An id of 0 means the type has no instance ids; the new object is then made with the id != 0
  // flag false.
  std::uint64_t id = type->instanceId ? type->instanceId(ptr) : 0;
  // On a hit the existing userdata is already pushed, and the owner passed in is simply dropped.
  if (PushCached(L, ptr, id)) return;
  PushNewObject(L, type, ptr, ptr, id, id != 0, std::move(owner));
}

// Null with ok true means nil, an absent slot or a dead box; ok is false only when the value has
// no boxed form, such as a table.
Reflection::Value BoxedAt(lua_State* L, int idx, bool& ok) {
  ok = true;
  switch (lua_type(L, idx)) {
    case LUA_TNIL:
    case LUA_TNONE:
      return {};
    case LUA_TBOOLEAN:
      return Reflection::Value::From(static_cast<bool>(lua_toboolean(L, idx)));
    case LUA_TNUMBER:
      // The Lua subtype decides the box: 3 becomes an int64, 3.0 a double.
      if (lua_isinteger(L, idx)) return Reflection::Value::From(static_cast<std::int64_t>(lua_tointeger(L, idx)));
      return Reflection::Value::From(static_cast<double>(lua_tonumber(L, idx)));
    case LUA_TSTRING:
      return Reflection::Value::From(Stack<std::string>::Get(L, idx));
    default:
      break;
  }
  if (Box* b = ToBox(L, idx)) {
    if (!BoxAlive(b)) return {};
    if (!b->cached) CacheBox(L, idx, b);
    Reflection::Type t = RegistryTypeOf(*b->type);
    if (!t.IsNull()) {
      // Value boxes are copied, so later changes to the userdata do not reach the result; other
      // boxes are referenced and carry their owner along.
      if (b->kind == BoxKind::Value) return Reflection::Value::Copy(t, b->ptr);
      return Reflection::Value::Reference(t, b->ptr, OwnerOf(L, idx, b));
    }
  }
  ok = false;
  return {};
}

void PushBoxed(lua_State* L, const Reflection::Value& v) {
  if (v.IsNull()) {
    lua_pushnil(L);
    return;
  }
  Reflection::Type t = v.GetType();
  switch (t.GetBuiltin()) {
    case Reflection::Builtin::Bool:
      lua_pushboolean(L, v.As<bool>());
      return;
    case Reflection::Builtin::Single:
    case Reflection::Builtin::Double:
      lua_pushnumber(L, v.ToDouble());
      return;
    case Reflection::Builtin::String:
      Stack<std::string>::Push(L, v.As<std::string>());
      return;
    case Reflection::Builtin::None:
    case Reflection::Builtin::Object:
      break;
    default:
      lua_pushinteger(L, static_cast<lua_Integer>(v.ToInt64()));
      return;
  }
  if (t.IsEnum()) {
    lua_pushinteger(L, static_cast<lua_Integer>(v.ToInt64()));
    return;
  }
  // Host lists, sets and maps cross as copies: tables from 1 (lists, sets) or keyed (maps).
  if (t.Container() != Reflection::ContainerKind::None && t.Info()->containerOps.forEach) {
    bool map = t.Container() == Reflection::ContainerKind::Map;
    lua_newtable(L);
    lua_Integer i = 0;
    t.Info()->containerOps.forEach(v.Data(), [&](const Reflection::Value& e, const Reflection::Value& value) {
      if (map) {
        PushBoxed(L, e);
        PushBoxed(L, value);
        // lua_rawset raises an error on a nil key, so such a pair is dropped.
        if (lua_isnil(L, -2)) lua_pop(L, 2);
        else lua_rawset(L, -3);
      } else {
        PushBoxed(L, e);
        // The index advances for null elements too: a, null, b fills slots 1 and 3.
        lua_rawseti(L, -2, ++i);
      }
    });
    return;
  }
  const TypeBinding* b = BindingForType(t);
  if (!b) return PushUnbound(L, t.FullName().c_str());
  if (b->kind == TypeKind::Value && b->copyValue) {
    Box* box = NewBox(L, b, BoxKind::Value, b->valueSize);
    b->copyValue(BoxStorage(box), v.Data());
    box->ptr = BoxStorage(box);
    return;
  }
  if (v.IsReference() && !t.IsValueType()) return PushObjectRaw(L, b, v.Data(), v.Owner());
  // A copy (a value type without generated binding, or an object returned by value): the userdata
  // owns its own copy, which has no identity to keep.
  auto copy = std::make_shared<Reflection::Value>(Reflection::Value::Copy(t, v.Data()));
  Box* box = NewBox(L, b, BoxKind::Shared, sizeof(std::shared_ptr<void>));
  box->ptr = copy->Data();
  // Marked as cached so that BoxedAt does not call CacheBox on this copy.
  box->cached = true;
  // The storage is raw memory, hence placement new. The move empties copy, so box->ptr had to be
  // taken first.
  new (BoxStorage(box)) std::shared_ptr<void>(std::move(copy));
}

}  // namespace detail
}  // namespace Engine::Lua
