// Host types in an environment: the lazily built CS namespace tree, per-type tables and metatables,
// member lookup, and the weak identity cache of host objects.
#include "Platform/Lua/detail/HostTypes.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

#include "Platform/Log/Debug.h"
#include "Platform/Lua/detail/BindingFrame.h"
#include "Platform/Lua/detail/BindingRegistry.h"
#include "Platform/Lua/detail/GeneralAccess.h"
#include "Platform/Lua/detail/InlineShare.h"
#include "Platform/Lua/detail/Stack.h"
#include "Platform/Reflection/Registry.h"

extern "C" {
#include <lauxlib.h>
}

namespace Engine::Lua::detail {
namespace {

char kTypeTablesKey;   // registry: binding -> type table
char kOverloadGcKey;   // registry: metatable of userdata holding an Overload
char kHostTypeKey;     // registry: binding of the host-type values typeof() returns

int CallOverloads(lua_State* L, const MemberSet& set, int first) {
  const Overload* pick = nullptr;
  if (set.overloads.size() == 1) {
    pick = set.overloads.front().get();
  } else {
    int best = -1;
    for (auto& o : set.overloads) {
      int s = o->match(L, *o, first);
      if (s > best) {
        best = s;
        pick = o.get();
      }
    }
    if (!pick) {
      std::string got;
      for (int i = first, top = lua_gettop(L); i <= top; ++i) got += std::string(i > first ? ", " : "") + TypeNameAt(L, i);
      ErrorText() = "invalid arguments to '" + set.name + "' (got " + (got.empty() ? "no arguments" : got) + ")";
      return -1;
    }
  }
  return pick->call(L, *pick, first);
}

// upvalue 1: MemberSet; upvalue 2: index of the first argument.
int DispatchPart(lua_State* L) {
  auto* set = static_cast<const MemberSet*>(lua_touserdata(L, lua_upvalueindex(1)));
  int first = static_cast<int>(lua_tointeger(L, lua_upvalueindex(2)));
  if (lua_toboolean(L, lua_upvalueindex(3))) lua_settop(L, 1);  // unary metamethods get their operand twice
  return CallOverloads(L, *set, first);
}
int Dispatch(lua_State* L) { return Glue<&DispatchPart>(L); }

// A lone constructor called through __call: the type table at 1 is not an argument.
int DirectAfterTypePart(lua_State* L) {
  auto* o = static_cast<const Overload*>(lua_touserdata(L, lua_upvalueindex(1)));
  return o->call(L, *o, 2);
}
int DirectAfterType(lua_State* L) { return Glue<&DirectAfterTypePart>(L); }

void PushMemberFunction(lua_State* L, const MemberSet& set, int first = 1) {
  bool unary = set.name == "__unm" || set.name == "__bnot";
  if (unary) {
    lua_pushlightuserdata(L, const_cast<MemberSet*>(&set));
    lua_pushinteger(L, first);
    lua_pushboolean(L, 1);
    lua_pushcclosure(L, &Dispatch, 3);
  } else if (set.overloads.size() == 1 && first == 1) {
    lua_pushlightuserdata(L, set.overloads.front().get());
    lua_pushcclosure(L, set.overloads.front()->direct, 1);
  } else if (set.overloads.size() == 1 && first == 2) {
    lua_pushlightuserdata(L, set.overloads.front().get());
    lua_pushcclosure(L, &DirectAfterType, 1);
  } else {
    lua_pushlightuserdata(L, const_cast<MemberSet*>(&set));
    lua_pushinteger(L, first);
    lua_pushcclosure(L, &Dispatch, 2);
  }
}

// The type and its bases, root first.
std::vector<const TypeBinding*> Chain(const TypeBinding* t) {
  std::vector<const TypeBinding*> chain;
  for (; t; t = t->base) chain.insert(chain.begin(), t);
  return chain;
}

int CallAccessor(lua_State* L, const Overload* o, const std::string& name, const TypeBinding* type, bool get) {
  if (!o) {
    ErrorText() = "the member '" + name + "' of " + type->fullName + (get ? " is write-only" : " is read-only");
    return -1;
  }
  return o->call(L, *o, 1);
}

const Accessor* FindIndexer(const TypeBinding* t, bool text) {
  for (; t; t = t->base) {
    const Accessor& a = text ? t->keyIndexer : t->indexer;
    if (a.get || a.set) return &a;
  }
  return nullptr;
}

// __index of instances: upvalue 1 members (name -> function | accessor), upvalue 2 binding.
int InstanceIndexPart(lua_State* L) {
  lua_pushvalue(L, 2);
  int t = lua_rawget(L, lua_upvalueindex(1));
  if (t == LUA_TFUNCTION) return 1;
  auto* type = static_cast<const TypeBinding*>(lua_touserdata(L, lua_upvalueindex(2)));
  int n = 0;
  if (t == LUA_TLIGHTUSERDATA) {
    auto* a = static_cast<const Accessor*>(lua_touserdata(L, -1));
    lua_settop(L, 1);
    n = CallAccessor(L, a->get.get(), a->name, type, true);
  } else {
    lua_pop(L, 1);
    int kt = lua_type(L, 2);
    const Accessor* ix = (kt == LUA_TNUMBER || kt == LUA_TSTRING) ? FindIndexer(type, kt == LUA_TSTRING) : nullptr;
    if (!ix) return 0;  // no such member: nil
    lua_settop(L, 2);
    n = CallAccessor(L, ix->get.get(), "[]", type, true);
  }
  return n;
}
int InstanceIndex(lua_State* L) { return Glue<&InstanceIndexPart>(L); }

// __newindex of instances: upvalue 1 accessors, upvalue 2 binding.
int InstanceNewIndexPart(lua_State* L) {
  auto* type = static_cast<const TypeBinding*>(lua_touserdata(L, lua_upvalueindex(2)));
  lua_pushvalue(L, 2);
  int t = lua_rawget(L, lua_upvalueindex(1));
  int n = 0;
  if (t == LUA_TLIGHTUSERDATA) {
    auto* a = static_cast<const Accessor*>(lua_touserdata(L, -1));
    lua_settop(L, 3);
    lua_remove(L, 2);
    n = CallAccessor(L, a->set.get(), a->name, type, false);
  } else {
    lua_pop(L, 1);
    int kt = lua_type(L, 2);
    const Accessor* ix = (kt == LUA_TNUMBER || kt == LUA_TSTRING) ? FindIndexer(type, kt == LUA_TSTRING) : nullptr;
    if (!ix) {
      ErrorText() = std::string("no writable member '") + (kt == LUA_TSTRING ? lua_tostring(L, 2) : "?") + "' on " +
                    type->fullName;
      return -1;
    }
    lua_settop(L, 3);
    n = CallAccessor(L, ix->set.get(), "[]", type, false);
  }
  return n < 0 ? -1 : 0;
}
int InstanceNewIndex(lua_State* L) { return Glue<&InstanceNewIndexPart>(L); }

// How far Lua's block of a userdata starts before the address lua_touserdata gives; read once from a
// throwaway state, whose allocator learns what kind of object each new block is for.
std::ptrdiff_t UserdataHeader() {
  static const std::ptrdiff_t offset = [] {
    void* block = nullptr;
    lua_State* s = lua_newstate(
        [](void* ud, void* ptr, std::size_t osize, std::size_t nsize) -> void* {
          if (nsize == 0) {
            std::free(ptr);
            return nullptr;
          }
          void* p = std::realloc(ptr, nsize);
          if (!p) std::abort();
          if (!ptr && osize == LUA_TUSERDATA) *static_cast<void**>(ud) = p;
          return p;
        },
        &block);
    if (!s) std::abort();
    char* data = static_cast<char*>(lua_newuserdatauv(s, 1, 0));
    std::ptrdiff_t d = data - static_cast<char*>(block);
    lua_close(s);
    return d;
  }();
  return offset;
}

// Objects made or shared while an environment closes rely on Lua marking no new finalizers then.
static_assert(LUA_VERSION_RELEASE_NUM >= 50404, "Lua 5.4.4 or later is needed");

// The block must outlive Lua's free of it: the host still holds the object, or no finalizer will run
// for it (made or shared while the environment closes). share->m is held.
void Pin(EnvCore& core, const std::shared_ptr<InlineShare>& share, Box* b) {
  if (share->pinned) return;
  share->pinned = true;
  share->block = reinterpret_cast<char*>(b) - UserdataHeader();
  // Replaces the entry NewBox made for a userdata made while closing: the share state decides now.
  core.pinnedBlocks.insert_or_assign(share->block, EnvCore::PinnedBlock{share});
}

std::shared_ptr<InlineShare> NewShare(EnvCore& core, Box* b) {
  auto share = std::make_shared<InlineShare>();
  share->core = core.shared_from_this();
  share->destroy = b->type->destroyValue;
  share->object = b->ptr;
  // Replaces what a userdata at the same address left, had a script taken its finalizer away.
  core.inlineShares.insert_or_assign(b, share);
  b->shared = true;
  return share;
}

// The finalizer's part for a script-made object the host has held; false when it has no share state.
bool FinalizeShared(lua_State* L, Box* b) {
  if (!b->shared) return false;
  EnvCore& core = *EnvCore::From(L);
  auto it = core.inlineShares.find(b);
  if (it == core.inlineShares.end()) return false;
  std::shared_ptr<InlineShare> share = std::move(it->second);
  core.inlineShares.erase(it);
  std::lock_guard lock(share->m);
  share->finalized = true;
  share->Settle();  // the block is not Lua's to free yet
  // Still held by the host (the environment is closing, or a script finalizer handed the object over
  // while its own finalization was queued): the host's last release destroys it.
  if (!share->destroyed) Pin(core, share, b);
  return true;
}

// The deleter of a host share of an object built in its userdata. It lets go of the share state when
// it runs: the state's weak owner keeps the deleter itself alive.
struct InlineRelease {
  std::shared_ptr<InlineShare> held;
  int ref;
  void operator()(void*) {
    std::shared_ptr<InlineShare> share = std::move(held);
    std::unique_lock lock(share->m);
    void* block = share->Settle();
    lock.unlock();
    if (block) share->core->FreeKept(block, share->blockSize);
    share->core->Unref(ref);  // the userdata is Lua's alone again (nothing once closed)
  }
};

// What a box lets go of when Lua is done with it (a script-made object the host has held aside): its
// finalizer ran, or Lua freed a userdata made while the environment closes, which gets no finalizer.
void ReleaseContents(void* userdata) {
  Box* b = static_cast<Box*>(userdata);
  if (b->magic != Box::kMagic) return;
  if (b->kind == BoxKind::Inline && b->type->destroyValue) b->type->destroyValue(b->ptr);
  // A value's ptr is set once its copy is made, so a copy that threw leaves nothing to destroy.
  if (b->kind == BoxKind::Value && b->ptr && b->type->destroyValue) b->type->destroyValue(b->ptr);
  if (b->kind == BoxKind::Shared) static_cast<std::shared_ptr<void>*>(BoxStorage(b))->~shared_ptr();
  if (auto* owner = EngineOwner(b)) owner->~shared_ptr();
  b->magic = 0;
}

int BoxGcPart(lua_State* L) {
  Box* b = ToBox(L, 1);
  if (!b) return 0;
  if (b->kind != BoxKind::Inline || !FinalizeShared(L, b)) ReleaseContents(b);
  b->magic = 0;
  return 0;
}
int BoxGc(lua_State* L) { return Glue<&BoxGcPart>(L); }

// Lua gives userdata made while it closes no finalizer, so the allocator runs `release` as it frees them.
void ReleaseAtFree(lua_State* L, void* userdata, void (*release)(void*)) {
  char* block = static_cast<char*>(userdata) - UserdataHeader();
  EnvCore::From(L)->pinnedBlocks.insert_or_assign(block, EnvCore::PinnedBlock{nullptr, release, userdata});
}

int BoxToStringPart(lua_State* L) {
  Box* b = ToBox(L, 1);
  if (!b) return 0;
  if (!BoxAlive(b)) {
    lua_pushliteral(L, "null");
    return 1;
  }
  for (const TypeBinding* t = b->type; t; t = t->base) {
    if (t->toString) {
      lua_settop(L, 1);
      return t->toString->call(L, *t->toString, 1);
    }
  }
  lua_pushfstring(L, "%s: %p", b->type->fullName.c_str(), b->ptr);
  return 1;
}
int BoxToString(lua_State* L) { return Glue<&BoxToStringPart>(L); }

int BoxLengthPart(lua_State* L) {
  Box* b = ToBox(L, 1);
  for (const TypeBinding* t = b ? b->type : nullptr; t; t = t->base) {
    if (t->length) {
      lua_settop(L, 1);
      return t->length->call(L, *t->length, 1);
    }
  }
  lua_pushinteger(L, 0);
  return 1;
}
int BoxLength(lua_State* L) { return Glue<&BoxLengthPart>(L); }

// Finalizers run newest first, so a script finalizer can still call this callable after it: an empty
// overload stays behind, which its call refuses.
int OverloadGc(lua_State* L) {
  auto* o = static_cast<Overload*>(lua_touserdata(L, 1));
  o->~Overload();
  new (o) Overload();
  return 0;
}

void BuildMetatable(lua_State* L, const TypeBinding* type) {
  auto chain = Chain(type);
  lua_createtable(L, 0, 12);
  int mt = lua_gettop(L);
  lua_newtable(L);  // members
  int members = lua_gettop(L);
  lua_newtable(L);  // accessors for __newindex
  int setters = lua_gettop(L);
  std::vector<const TypeBinding*> sources{&BindingRegistry::Instance().Universal()};
  sources.insert(sources.end(), chain.begin(), chain.end());
  for (const TypeBinding* t : sources) {
    for (auto& m : t->methods) {
      PushMemberFunction(L, *m);
      lua_setfield(L, members, m->name.c_str());
    }
    for (auto& a : t->properties) {
      lua_pushlightuserdata(L, a.get());
      lua_setfield(L, members, a->name.c_str());
      lua_pushlightuserdata(L, a.get());
      lua_setfield(L, setters, a->name.c_str());
    }
    for (auto& m : t->metas) {
      PushMemberFunction(L, *m);
      lua_setfield(L, mt, m->name.c_str());
    }
  }
  lua_pushvalue(L, members);
  lua_pushlightuserdata(L, const_cast<TypeBinding*>(type));
  lua_pushcclosure(L, &InstanceIndex, 2);
  lua_setfield(L, mt, "__index");
  lua_pushvalue(L, setters);
  lua_pushlightuserdata(L, const_cast<TypeBinding*>(type));
  lua_pushcclosure(L, &InstanceNewIndex, 2);
  lua_setfield(L, mt, "__newindex");
  lua_settop(L, mt);
  lua_pushcfunction(L, &BoxGc);
  lua_setfield(L, mt, "__gc");
  lua_pushcfunction(L, &BoxToString);
  lua_setfield(L, mt, "__tostring");
  lua_pushcfunction(L, &BoxLength);
  lua_setfield(L, mt, "__len");
  lua_pushstring(L, type->fullName.c_str());
  lua_setfield(L, mt, "__name");
  lua_pushvalue(L, mt);
  lua_rawsetp(L, LUA_REGISTRYINDEX, type);
}

// ---- type tables ----

// __index of type tables: upvalue 1 static accessors, upvalue 2 binding.
int TypeIndexPart(lua_State* L) {
  auto* type = static_cast<const TypeBinding*>(lua_touserdata(L, lua_upvalueindex(2)));
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) {
    auto* a = static_cast<const Accessor*>(lua_touserdata(L, -1));
    lua_settop(L, 0);
    return CallAccessor(L, a->get.get(), a->name, type, true);
  }
  if (lua_type(L, 2) != LUA_TSTRING) return 0;
  std::string nested = type->fullName + "." + lua_tostring(L, 2);
  const TypeBinding* inner = BindingForName(nested);
  if (!inner) return 0;
  PushTypeTable(L, inner);
  lua_pushvalue(L, 2);
  lua_pushvalue(L, -2);
  lua_rawset(L, 1);
  return 1;
}
int TypeIndex(lua_State* L) { return Glue<&TypeIndexPart>(L); }

int TypeNewIndexPart(lua_State* L) {
  auto* type = static_cast<const TypeBinding*>(lua_touserdata(L, lua_upvalueindex(2)));
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TLIGHTUSERDATA) {
    ErrorText() = std::string("no writable static member '") + (lua_isstring(L, 2) ? lua_tostring(L, 2) : "?") +
                  "' on " + type->fullName;
    return -1;
  }
  auto* a = static_cast<const Accessor*>(lua_touserdata(L, -1));
  lua_copy(L, 3, 1);
  lua_settop(L, 1);
  int n = CallAccessor(L, a->set.get(), a->name, type, false);
  return n < 0 ? -1 : 0;
}
int TypeNewIndex(lua_State* L) { return Glue<&TypeNewIndexPart>(L); }

void BuildTypeTable(lua_State* L, const TypeBinding* type) {
  auto chain = Chain(type);
  lua_newtable(L);
  int tt = lua_gettop(L);
  lua_createtable(L, 0, 6);
  int mt = lua_gettop(L);
  lua_newtable(L);
  int accessors = lua_gettop(L);
  for (const TypeBinding* t : chain) {
    for (auto& m : t->statics) {
      PushMemberFunction(L, *m);
      lua_setfield(L, tt, m->name.c_str());
    }
    for (auto& a : t->staticProperties) {
      lua_pushlightuserdata(L, a.get());
      lua_setfield(L, accessors, a->name.c_str());
    }
  }
  for (auto& [name, value] : type->enumValues) {
    lua_pushinteger(L, value);
    lua_setfield(L, tt, name.c_str());
  }
  lua_pushvalue(L, accessors);
  lua_pushlightuserdata(L, const_cast<TypeBinding*>(type));
  lua_pushcclosure(L, &TypeIndex, 2);
  lua_setfield(L, mt, "__index");
  lua_pushvalue(L, accessors);
  lua_pushlightuserdata(L, const_cast<TypeBinding*>(type));
  lua_pushcclosure(L, &TypeNewIndex, 2);
  lua_setfield(L, mt, "__newindex");
  if (!type->constructors.overloads.empty()) {
    PushMemberFunction(L, type->constructors, 2);
    lua_setfield(L, mt, "__call");
  }
  lua_pushlightuserdata(L, const_cast<TypeBinding*>(type));
  lua_setfield(L, mt, "__type");
  lua_pushfstring(L, "type %s", type->fullName.c_str());
  lua_setfield(L, mt, "__name");
  lua_settop(L, mt);
  lua_setmetatable(L, tt);
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kTypeTablesKey);
  lua_pushvalue(L, tt);
  lua_rawsetp(L, -2, type);
  lua_settop(L, tt);
}

// ---- the CS namespace tree ----

int NamespaceIndex(lua_State* L);

int NamespaceIndexPart(lua_State* L) {
  if (lua_type(L, 2) != LUA_TSTRING) return 0;
  lua_getmetatable(L, 1);
  lua_getfield(L, -1, "__path");
  std::string path = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
  std::string full = path.empty() ? lua_tostring(L, 2) : path + "." + lua_tostring(L, 2);
  lua_settop(L, 2);
  if (const TypeBinding* t = BindingForName(full)) {
    PushTypeTable(L, t);
  } else if (IsTypeNamespace(full)) {
    lua_newtable(L);
    lua_createtable(L, 0, 2);
    lua_pushcfunction(L, &NamespaceIndex);
    lua_setfield(L, -2, "__index");
    lua_pushlstring(L, full.data(), full.size());
    lua_setfield(L, -2, "__path");
    lua_setmetatable(L, -2);
  } else {
    return 0;
  }
  lua_pushvalue(L, 2);
  lua_pushvalue(L, -2);
  lua_rawset(L, 1);
  return 1;
}
int NamespaceIndex(lua_State* L) { return Glue<&NamespaceIndexPart>(L); }

// typeof(CS.X.Y): the host type value of a type table.
int TypeOfFunctionPart(lua_State* L) {
  const TypeBinding* t = nullptr;
  if (lua_type(L, 1) == LUA_TTABLE && lua_getmetatable(L, 1)) {
    lua_getfield(L, -1, "__type");
    t = static_cast<const TypeBinding*>(lua_touserdata(L, -1));
  }
  if (!t) {
    ErrorText() = std::string("bad argument #1 to 'typeof' (host type expected, got ") + TypeNameAt(L, 1) + ")";
    return -1;
  }
  lua_settop(L, 0);
  Reflection::Type rt = RegistryTypeOf(*t);
  if (rt.IsNull()) rt = Reflection::Registry::Find(t->fullName);
  HostType ht{t, rt};
  PushValueType(L, ht);
  return 1;
}
int TypeOfFunction(lua_State* L) { return Glue<&TypeOfFunctionPart>(L); }

}  // namespace

void PushMetatable(lua_State* L, const TypeBinding* type) {
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, type) == LUA_TTABLE) return;
  lua_pop(L, 1);
  BuildMetatable(L, type);
}

void PushTypeTable(lua_State* L, const TypeBinding* type) {
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kTypeTablesKey);
  if (lua_rawgetp(L, -1, type) == LUA_TTABLE) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 2);
  BuildTypeTable(L, type);
}

Box* NewBox(lua_State* L, const TypeBinding* type, BoxKind kind, std::size_t extra) {
  auto* b = static_cast<Box*>(lua_newuserdatauv(L, kBoxHeader + extra, 0));
  b->magic = Box::kMagic;
  b->kind = kind;
  b->type = type;
  b->cached = false;
  b->shared = false;
  b->ptr = nullptr;
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, type) != LUA_TTABLE) {
    lua_pop(L, 1);
    BuildMetatable(L, type);
  }
  lua_setmetatable(L, -2);
  if (!EnvCore::From(L)->IsOpen()) [[unlikely]]
    ReleaseAtFree(L, b, &ReleaseContents);
  return b;
}

bool PushCached(lua_State* L, const void* identity, std::uint64_t id) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, EnvCore::From(L)->objectCacheRef);
  int t = id ? lua_rawgeti(L, -1, static_cast<lua_Integer>(id)) : lua_rawgetp(L, -1, identity);
  // While the environment closes no collection clears the cache, so it can still give a box whose
  // finalizer already ran; a new box stands in for it.
  if (t == LUA_TUSERDATA && static_cast<Box*>(lua_touserdata(L, -1))->magic == Box::kMagic) {
    lua_remove(L, -2);
    return true;
  }
  lua_pop(L, 2);
  return false;
}

void CacheTop(lua_State* L, const void* identity, std::uint64_t id) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, EnvCore::From(L)->objectCacheRef);
  lua_pushvalue(L, -2);
  if (id) lua_rawseti(L, -2, static_cast<lua_Integer>(id));
  else lua_rawsetp(L, -2, identity);
  lua_pop(L, 1);
  static_cast<Box*>(lua_touserdata(L, -1))->cached = true;
}

std::shared_ptr<void> OwnerOf(lua_State* L, int idx, Box* b) {
  if (b->kind == BoxKind::Shared) return *static_cast<std::shared_ptr<void>*>(BoxStorage(b));
  if (auto* owner = EngineOwner(b)) return *owner;
  if (b->kind != BoxKind::Inline) return {};
  EnvCore& core = *EnvCore::From(L);
  auto it = b->shared ? core.inlineShares.find(b) : core.inlineShares.end();
  std::shared_ptr<InlineShare> share = it != core.inlineShares.end() ? it->second : NewShare(core, b);
  {
    std::lock_guard lock(share->m);
    if (std::shared_ptr<void> held = share->owner.lock()) return held;
  }
  lua_pushvalue(L, idx);
  int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  std::shared_ptr<void> held(b->ptr, InlineRelease{share, ref});  // made unlocked: a throw runs the deleter
  std::lock_guard lock(share->m);
  share->owner = held;
  // Shared while the environment closes: Lua marks no new finalizers then, so this object may get none.
  if (!core.IsOpen()) Pin(core, share, b);
  return held;
}

void CacheBox(lua_State* L, int idx, Box* b) {
  if (b->kind == BoxKind::Value) {
    b->cached = true;  // values have no identity
    return;
  }
  lua_pushvalue(L, idx);
  CacheTop(L, b->ptr, BoxId(b));
  lua_pop(L, 1);
}

void PushObjectAs(lua_State* L, const TypeBinding* b, void* ptr, const void* identity, const std::type_info* dynamic,
                  const std::type_info& staticType, std::uint64_t id, bool engine, std::shared_ptr<void> owner) {
  if (dynamic) {
    const TypeBinding* d = BindingRegistry::Instance().FindByType(std::type_index(*dynamic));
    if (!d && *dynamic != staticType) d = BindingForCppType(std::type_index(*dynamic));
    if (d && d != b) {
      b = d;
      ptr = const_cast<void*>(identity);
    }
  }
  if (PushCached(L, identity, id)) {
    if (owner) {  // a borrowed object seen again with an owner: keep it alive from now on
      Box* box = static_cast<Box*>(lua_touserdata(L, -1));
      if (box->kind == BoxKind::Borrowed) {
        new (BoxStorage(box)) std::shared_ptr<void>(std::move(owner));
        box->kind = BoxKind::Shared;
      }
    }
    return;
  }
  if (!b) return PushUnbound(L, staticType.name());
  PushNewObject(L, b, ptr, identity, id, engine, std::move(owner));
}

void PushNewObject(lua_State* L, const TypeBinding* type, void* ptr, const void* identity, std::uint64_t id, bool engine,
                   std::shared_ptr<void> owner) {
  BoxKind kind = engine ? BoxKind::Engine : (owner ? BoxKind::Shared : BoxKind::Borrowed);
  Box* box = NewBox(L, type, kind, sizeof(std::uint64_t) + sizeof(std::shared_ptr<void>));
  box->ptr = ptr;
  SetBoxId(box, id);
  if (kind == BoxKind::Shared) new (BoxStorage(box)) std::shared_ptr<void>(std::move(owner));
  // An engine object that comes with an owner (an asset, which no scene keeps) lives while scripts hold it.
  if (kind == BoxKind::Engine && owner) {
    box->shared = true;
    new (EngineOwner(box)) std::shared_ptr<void>(std::move(owner));
  }
  CacheTop(L, identity, id);
}

void PushUnbound(lua_State* L, const char* cppName) {
  Debug::LogError(std::string("a host value of a type without bindings reached Lua as nil: ") + cppName);
  lua_pushnil(L);
}

void PushOverloadClosure(lua_State* L, std::unique_ptr<Overload> o) {
  static_assert(alignof(Overload) <= 8, "Lua aligns userdata to 8 bytes");
  void* mem = lua_newuserdatauv(L, sizeof(Overload), 0);
  auto* placed = new (mem) Overload(std::move(*o));
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kOverloadGcKey) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &OverloadGc);
    lua_setfield(L, -2, "__gc");
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kOverloadGcKey);
  }
  lua_setmetatable(L, -2);
  if (!EnvCore::From(L)->IsOpen()) [[unlikely]]
    ReleaseAtFree(L, placed, [](void* o) { static_cast<Overload*>(o)->~Overload(); });
  lua_pushcclosure(L, placed->direct, 1);
}

void InstallHostTypes(lua_State* L, EnvCore& core) {
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  core.objectCacheRef = luaL_ref(L, LUA_REGISTRYINDEX);

  lua_newtable(L);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &kTypeTablesKey);

  lua_newtable(L);
  lua_createtable(L, 0, 2);
  lua_pushcfunction(L, &NamespaceIndex);
  lua_setfield(L, -2, "__index");
  lua_pushliteral(L, "");
  lua_setfield(L, -2, "__path");
  lua_setmetatable(L, -2);
  lua_setglobal(L, "CS");

  lua_pushcfunction(L, &TypeOfFunction);
  lua_setglobal(L, "typeof");
  (void)kHostTypeKey;
}

}  // namespace Engine::Lua::detail
