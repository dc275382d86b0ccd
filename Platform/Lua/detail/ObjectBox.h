// The userdata layout of host values in Lua, and pushing/reading host objects and value types.
//
// Invariants:
//  - Every host userdata starts with a Box; `ptr` points at the object as `type`'s C++ type.
//  - Value types are copied into the userdata on every crossing. Class objects are cached per
//    environment in a weak table (engine objects by instance id, others by address), so pushing the
//    same object twice gives the same userdata; the userdata shows the most-derived registered type.
//  - Engine objects are held by id: once destroyed the userdata stays valid and reads as null.
//  - Borrowed objects (pushed as T* or T&) are not owned: the host keeps them alive while scripts may
//    see them (singletons, objects owned by a longer-lived owner); shared ones (std::shared_ptr<T>, or
//    T returned by value) are kept alive by the userdata.
//  - Objects made by script constructors live inside their userdata (Inline); the state of host
//    shares (InlineShare.h) is kept aside, since the garbage collector paces itself by userdata bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "Platform/Core/Object.h"
#include "Platform/Lua/ValueTypes.h"
#include "Platform/Lua/detail/BindingRegistry.h"
#include "Platform/Lua/detail/GeneralAccess.h"
#include "Platform/Lua/detail/TypeBinding.h"

extern "C" {
#include <lua.h>
}

namespace Engine::Lua {

enum class BoxKind : std::uint8_t { Value, Borrowed, Shared, Engine, Inline };

struct Box {
  static constexpr std::uint32_t kMagic = 0x4C4B4258;
  std::uint32_t magic;
  BoxKind kind;
  bool cached;  // in the identity cache (objects made by script constructors join it when they escape)
  bool shared;  // an Inline object the host has held (its share state is in EnvCore::inlineShares); an
                // Engine object with an owner of its own (an asset nobody else keeps), held after its id
  const TypeBinding* type;
  void* ptr;
};
// Kept small: script-made objects are mostly this header and their owner, and the garbage collector
// paces itself by the bytes userdata take.
constexpr std::size_t kBoxHeader = 24;
static_assert(sizeof(Box) <= kBoxHeader);

inline void* BoxStorage(Box* b) { return reinterpret_cast<char*>(b) + kBoxHeader; }
// Engine objects keep their instance id where shared objects keep their owner (and, when they came
// with one, their owner after it: EngineOwner).
inline std::uint64_t BoxId(const Box* b) {
  return b->kind == BoxKind::Engine ? *reinterpret_cast<const std::uint64_t*>(reinterpret_cast<const char*>(b) + kBoxHeader)
                                    : 0;
}
inline void SetBoxId(Box* b, std::uint64_t id) {
  if (b->kind == BoxKind::Engine) *static_cast<std::uint64_t*>(BoxStorage(b)) = id;
}

// The Box at `idx`, or null for anything else.
inline Box* ToBox(lua_State* L, int idx) {
  void* p = lua_touserdata(L, idx);
  if (!p || lua_type(L, idx) != LUA_TUSERDATA || lua_rawlen(L, idx) < kBoxHeader) return nullptr;
  Box* b = static_cast<Box*>(p);
  return b->magic == Box::kMagic ? b : nullptr;
}

inline std::shared_ptr<void>* EngineOwner(Box* b) {
  return b->kind == BoxKind::Engine && b->shared
             ? reinterpret_cast<std::shared_ptr<void>*>(static_cast<char*>(BoxStorage(b)) + sizeof(std::uint64_t))
             : nullptr;
}

inline bool BoxAlive(const Box* b) {
  return b->kind != BoxKind::Engine || Object::FindObjectFromInstanceID(BoxId(b)) != nullptr;
}

// The object as the type `key` (itself or a registered base); null when not assignable or destroyed.
inline void* BoxAs(const Box* b, const void* key) {
  if (!BoxAlive(b)) return nullptr;
  const TypeBinding* t = b->type;
  void* p = b->ptr;
  while (t) {
    if (t->key == key) return p;
    if (!t->toBase) return nullptr;
    p = t->toBase(p);
    t = t->base;
  }
  return nullptr;
}

// Type traits the conversions use. Value types are declared with LUMEKO_LUA_VALUE_TYPE(T) (ValueTypes.h).
template <class T>
constexpr bool kIsEngineObject = std::is_base_of_v<Object, T>;

template <class T>
const TypeBinding*& BindingSlot() {
  static const TypeBinding* slot = nullptr;
  return slot;
}
template <class T>
const TypeBinding* BindingOf() {
  const TypeBinding*& slot = BindingSlot<T>();
  if (!slot) slot = BindingRegistry::Instance().FindByKey(TypeKey<T>());
  if (!slot) slot = BindingForCppType(typeid(T), TypeKey<T>());  // reached through the type registry
  return slot;
}

// Non-template parts (HostTypes.cpp).
namespace detail {
// Creates a userdata with `extra` bytes after the header and the type's metatable; returns its Box.
Box* NewBox(lua_State* L, const TypeBinding* type, BoxKind kind, std::size_t extra);
// Pushes the cached userdata of `identity` and returns true, or pushes nothing and returns false.
bool PushCached(lua_State* L, const void* identity, std::uint64_t id);
// Caches the userdata on the top of the stack.
void CacheTop(lua_State* L, const void* identity, std::uint64_t id);
// An error for an unregistered host type (pushes nil).
void PushUnbound(lua_State* L, const char* cppName);
// Adds the userdata at idx to the identity cache.
void CacheBox(lua_State* L, int idx, Box* b);
// What keeps the object of the box at idx alive for the host: the owner of a shared object, a share
// of an object built in its userdata, nothing for borrowed and engine objects.
std::shared_ptr<void> OwnerOf(lua_State* L, int idx, Box* b);

// Objects of these types are built inside their userdata by script constructors (Lua aligns userdata
// to 8 bytes; engine objects have their own lifetime; shared_from_this needs a shared_ptr<T> owner).
template <class T>
constexpr bool kInlineObject = !kIsEngineObject<T> && alignof(T) <= 8 && std::is_nothrow_destructible_v<T> &&
                               !requires(T& t) { t.weak_from_this(); };

// Builds a T inside a new userdata on the stack; a throwing constructor leaves an inert userdata. One
// built while the environment closes is destroyed when Lua frees it, unless the host holds it then.
template <class T, class... A>
void PushInline(lua_State* L, const TypeBinding* type, A&&... args) {
  Box* box = NewBox(L, type, BoxKind::Borrowed, sizeof(T));
  T* obj = new (BoxStorage(box)) T(std::forward<A>(args)...);
  box->ptr = obj;
  box->kind = BoxKind::Inline;
}
}  // namespace detail

template <class T>
void PushValueType(lua_State* L, const T& v) {
  static_assert(alignof(T) <= 8, "value types need at most 8-byte alignment");
  const TypeBinding* b = BindingOf<T>();
  if (!b) return detail::PushUnbound(L, typeid(T).name());
  Box* box = detail::NewBox(L, b, BoxKind::Value, sizeof(T));
  box->ptr = new (BoxStorage(box)) T(v);
}

namespace detail {
// Pushes the object `ptr` bound as `type` (its most-derived bound type when `dynamic` names another),
// from the identity cache when it is there; `owner` keeps it alive when given.
void PushObjectAs(lua_State* L, const TypeBinding* type, void* ptr, const void* identity, const std::type_info* dynamic,
                  const std::type_info& staticType, std::uint64_t id, bool engine, std::shared_ptr<void> owner);
}  // namespace detail

// Pushes a class object (nil for null, or for a destroyed engine object); `owner` keeps it alive when given.
template <class T>
void PushObject(lua_State* L, T* obj, std::shared_ptr<void> owner = {}) {
  using U = std::remove_cv_t<T>;
  if (!obj) {
    lua_pushnil(L);
    return;
  }
  U* p = const_cast<U*>(obj);
  const void* identity = p;
  const std::type_info* dynamic = nullptr;
  std::uint64_t id = 0;
  if constexpr (std::is_polymorphic_v<U>) {
    identity = dynamic_cast<const void*>(p);
    dynamic = &typeid(*p);
  }
  if constexpr (kIsEngineObject<U>) {
    id = p->GetInstanceID();
    if (p->IsDestroyed() || !id) {
      lua_pushnil(L);
      return;
    }
  }
  detail::PushObjectAs(L, BindingOf<U>(), p, identity, dynamic, typeid(U), id, kIsEngineObject<U>, std::move(owner));
}

// A class object just made by a script constructor: nobody else can hold it yet, so it joins the
// identity cache only when it first crosses to the host.
template <class T>
struct Fresh {
  std::shared_ptr<T> object;
};

template <class T>
void PushFresh(lua_State* L, std::shared_ptr<T> obj) {
  const TypeBinding* b = BindingOf<T>();
  if (!b) return detail::PushUnbound(L, typeid(T).name());
  Box* box = detail::NewBox(L, b, BoxKind::Shared, sizeof(std::shared_ptr<void>));
  box->ptr = obj.get();
  new (BoxStorage(box)) std::shared_ptr<void>(std::move(obj));
}

}  // namespace Engine::Lua
