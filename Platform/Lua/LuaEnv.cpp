// Environments, handles into them, loaders and the protected calls from the host into Lua.
#include "Platform/Lua/LuaEnv.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "Platform/Log/Debug.h"
#include "Platform/Lua/CoreValueTypes.h"
#include "Platform/Lua/HostTypes.h"
#include "Platform/Lua/InlineShare.h"
#include "Platform/Lua/Stack.h"

extern "C" {
#include <lauxlib.h>
#include <lua-cjson.h>
#include <lualib.h>
}

namespace Engine::Lua {

// ---- EnvCore ----

EnvCore* EnvCore::From(lua_State* L) { return *static_cast<EnvCore**>(lua_getextraspace(L)); }

void EnvCore::Unref(int ref) {
  if (ref < 0) return;
  if (OnOwnerThread()) {
    if (lua_State* s = L.load()) luaL_unref(s, LUA_REGISTRYINDEX, ref);
    return;
  }
  std::lock_guard lock(pendingMutex);
  pendingUnrefs.push_back(ref);
}

// ---- LuaValue ----

LuaValue::LuaValue(const LuaValue& other) { *this = other; }

LuaValue::LuaValue(LuaValue&& other) noexcept
    : core_(std::move(other.core_)), ref_(other.ref_), type_(other.type_), counted_(other.counted_) {
  other.ref_ = LUA_NOREF;
  other.type_ = LUA_TNONE;
  other.counted_ = false;
}

LuaValue& LuaValue::operator=(const LuaValue& other) {
  if (this == &other) return *this;
  Release();
  core_ = other.core_;
  type_ = other.type_;
  if (other.ref_ >= 0 && core_ && core_->IsOpen()) {
    if (!core_->OnOwnerThread()) {
      Debug::LogError("a Lua handle was copied on another thread; the copy is empty");
      type_ = LUA_TNONE;
      return *this;
    }
    lua_State* L = core_->L.load();
    lua_rawgeti(L, LUA_REGISTRYINDEX, other.ref_);
    ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
    counted_ = other.counted_;
    if (counted_) ++core_->liveFunctions;
  }
  return *this;
}

LuaValue& LuaValue::operator=(LuaValue&& other) noexcept {
  if (this == &other) return *this;
  Release();
  core_ = std::move(other.core_);
  ref_ = other.ref_;
  type_ = other.type_;
  counted_ = other.counted_;
  other.ref_ = LUA_NOREF;
  other.type_ = LUA_TNONE;
  other.counted_ = false;
  return *this;
}

LuaValue::~LuaValue() { Release(); }

void LuaValue::Release() {
  if (ref_ >= 0 && core_) {
    if (core_->IsOpen()) core_->Unref(ref_);
    if (counted_) --core_->liveFunctions;
  }
  ref_ = LUA_NOREF;
  counted_ = false;
}

void LuaValue::Assign(lua_State* L, int index, bool counted) {
  Release();
  EnvCore* core = EnvCore::From(L);
  core_ = core ? core->shared_from_this() : nullptr;
  type_ = lua_type(L, index);
  if (!core_ || type_ == LUA_TNIL || type_ == LUA_TNONE) return;
  lua_pushvalue(L, index);
  ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
  counted_ = counted;
  if (counted_) ++core_->liveFunctions;
}

LuaValue LuaValue::FromStack(lua_State* L, int index) {
  LuaValue v;
  v.Assign(L, index);
  return v;
}

const char* LuaValue::TypeName() const { return type_ == LUA_TNONE ? "no value" : lua_typename(nullptr, type_); }

lua_State* LuaValue::StateFor(const char* what) const {
  if (!core_) return nullptr;
  lua_State* L = core_->L.load();
  if (!L) Debug::LogError(std::string(what) + ": the Lua environment of this handle has been disposed");
  return L;
}

void LuaValue::Push(lua_State* L) const {
  if (ref_ >= 0 && core_ && core_->IsOpen()) lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
  else lua_pushnil(L);
}

const void* LuaValue::Pointer() const {
  if (ref_ < 0 || !core_ || !core_->IsOpen()) return nullptr;
  lua_State* L = core_->L.load();
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
  const void* p = lua_topointer(L, -1);
  lua_pop(L, 1);
  return p;
}

bool operator==(const LuaValue& a, const LuaValue& b) {
  if (a.core_ != b.core_ || a.type_ != b.type_) return false;
  if (a.ref_ < 0 || b.ref_ < 0) return a.ref_ == b.ref_;
  lua_State* L = a.core_ && a.core_->IsOpen() ? a.core_->L.load() : nullptr;
  if (!L) return false;
  lua_rawgeti(L, LUA_REGISTRYINDEX, a.ref_);
  lua_rawgeti(L, LUA_REGISTRYINDEX, b.ref_);
  bool eq = lua_rawequal(L, -1, -2);
  lua_pop(L, 2);
  return eq;
}

// ---- LuaTable, LuaFunction ----

LuaTable LuaTable::FromStack(lua_State* L, int index) {
  LuaTable t;
  if (lua_type(L, index) == LUA_TTABLE) t.Assign(L, index);
  return t;
}

LuaTable LuaTable::Take(LuaValue&& value) {
  LuaTable t;
  if (value.Type() == LUA_TTABLE) static_cast<LuaValue&>(t) = std::move(value);
  return t;
}

std::size_t LuaTable::Length() const {
  lua_State* L = StateFor("LuaTable.Length");
  if (!L) return 0;
  Push(L);
  std::size_t n = lua_rawlen(L, -1);
  lua_pop(L, 1);
  return n;
}

void LuaTable::SetMetaTable(const LuaTable& meta) {
  lua_State* L = StateFor("LuaTable.SetMetaTable");
  if (!L) return;
  Push(L);
  meta.Push(L);
  lua_setmetatable(L, -2);
  lua_pop(L, 1);
}

LuaTable LuaTable::GetMetaTable() const {
  lua_State* L = StateFor("LuaTable.GetMetaTable");
  if (!L) return {};
  Push(L);
  LuaTable meta;
  if (lua_getmetatable(L, -1)) {
    meta = LuaTable::FromStack(L, -1);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return meta;
}

void LuaTable::ForEach(const std::function<void(const LuaValue& key, const LuaValue& value)>& fn) const {
  lua_State* L = StateFor("LuaTable.ForEach");
  if (!L) return;
  std::vector<std::pair<LuaValue, LuaValue>> items;
  Push(L);
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    items.emplace_back(LuaValue::FromStack(L, -2), LuaValue::FromStack(L, -1));
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  for (auto& [k, v] : items) fn(k, v);
}

LuaFunction LuaFunction::FromStack(lua_State* L, int index) {
  LuaFunction f;
  if (lua_type(L, index) == LUA_TFUNCTION) f.Assign(L, index, true);
  return f;
}

// ---- protected calls ----

namespace detail {

int TableGetHelper(lua_State* L) {
  lua_gettable(L, 1);
  return 1;
}

int TableSetHelper(lua_State* L) {
  lua_settable(L, 1);
  return 0;
}

int Traceback(lua_State* L) {
  const char* msg = lua_tostring(L, 1);
  if (!msg) {
    if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) msg = lua_tostring(L, -1);
    else msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
  }
  luaL_traceback(L, L, msg, 1);
  return 1;
}

void InstallTraceback(lua_State* L) {
  lua_settop(L, 0);
  lua_pushcfunction(L, &Traceback);  // stays at index 1 for every protected call from the host
}

static LuaException SplitError(const char* text) {
  std::string all = text ? text : "unknown Lua error";
  const std::string marker = "\nstack traceback:";
  std::size_t at = all.rfind(marker);
  if (at == std::string::npos) return LuaException(all);
  return LuaException(all.substr(0, at), all.substr(at + 1));
}

CallFrame CallBase(lua_State* L) {
  int top = lua_gettop(L);
  if (lua_tocfunction(L, 1) == &Traceback) return {top + 1, 1, top};
  lua_pushcfunction(L, &Traceback);
  return {top + 2, top + 1, top};
}

void ThrowCallError(lua_State* L, const CallFrame& f) {
  LuaException e = SplitError(lua_tostring(L, -1));
  lua_settop(L, f.restore);
  throw e;
}

void ProtectedCall(lua_State* L, const CallFrame& f, int nargs, int nresults) {
  if (lua_pcall(L, nargs, nresults, f.handler) != LUA_OK) ThrowCallError(L, f);
}

void ThrowConversion(lua_State* L, int idx, const char* expected) {
  throw LuaException(std::string("cannot convert a Lua ") + TypeNameAt(L, idx) + " to " + expected);
}

void LogClosedCallable() {
  Debug::LogWarning("a script function was called after its Lua environment was disposed; the call does nothing");
}

std::shared_ptr<const void> CallableFor(lua_State* L, int idx, const void* sig,
                                        std::shared_ptr<const void> (*make)(const LuaFunction&)) {
  EnvCore* core = EnvCore::From(L);
  auto key = std::make_pair(lua_topointer(L, idx), sig);
  auto& slot = core->callables[key];
  if (auto live = slot.lock()) return live;
  auto made = make(LuaFunction::FromStack(L, idx));
  slot = std::const_pointer_cast<void>(made);
  return made;
}

}  // namespace detail

Bytes Stack<Bytes>::Get(lua_State* L, int i) {
  Bytes out;
  if (lua_type(L, i) == LUA_TSTRING) {
    std::size_t n = 0;
    const char* s = lua_tolstring(L, i, &n);
    out.assign(s, s + n);
  } else if (lua_type(L, i) == LUA_TTABLE) {
    lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, i));
    for (lua_Integer k = 1; k <= n; ++k) {
      lua_rawgeti(L, i, k);
      out.push_back(static_cast<std::uint8_t>(lua_tointeger(L, -1)));
      lua_pop(L, 1);
    }
  }
  return out;
}

// ---- LuaEnv ----

bool EnvCore::ReleasePinned(void* block, std::size_t size) {
  auto it = pinnedBlocks.find(block);
  if (it == pinnedBlocks.end()) return false;
  PinnedBlock held = std::move(it->second);
  pinnedBlocks.erase(it);
  if (!held.share) {
    held.release(held.userdata);
    return false;
  }
  std::shared_ptr<detail::InlineShare> share = std::move(held.share);
  std::unique_lock lock(share->m);
  share->luaFreed = true;
  share->finalized = true;  // an object that got no finalizer: Lua is done with it now
  share->blockSize = size;
  if (share->Settle()) return false;  // the host was done with it too
  std::lock_guard kept(keptMutex);  // counted before the host's release can see the block
  ++keptBlocks;
  return true;
}

void EnvCore::FreeKept(void* block, std::size_t size) {
  std::lock_guard lock(keptMutex);
  --keptBlocks;
  if (plainMalloc) return std::free(block);
  // While Lua runs the arena is the owner thread's (the allocator never calls out in the middle of
  // an arena operation); other threads and lua_close leave their blocks for later.
  if (!luaGone && IsOpen() && OnOwnerThread()) return arena.Free(block, size);
  if (!luaGone) {
    keptFreed.emplace_back(block, size);
    return;
  }
  if (size > BlockArena::kMaxSmall) arena.Free(block, size);  // small ones go with the chunks
  if (keptBlocks == 0) arena.Release();
}

void EnvCore::ReturnKept() {
  std::lock_guard lock(keptMutex);
  for (auto [block, size] : keptFreed) arena.Free(block, size);
  keptFreed.clear();
}

void EnvCore::LuaClosed() {
  std::lock_guard lock(keptMutex);
  luaGone = true;
  for (auto [block, size] : keptFreed)
    if (size > BlockArena::kMaxSmall) arena.Free(block, size);
  keptFreed.clear();
  if (keptBlocks == 0) arena.Release();
}

void* EnvCore::Allocate(void* ud, void* ptr, std::size_t oldSize, std::size_t newSize) {
  auto* core = static_cast<EnvCore*>(ud);
  if (newSize == 0) {
    if (!ptr) return nullptr;
    if (!core->pinnedBlocks.empty() && core->ReleasePinned(ptr, oldSize)) [[unlikely]]
      return nullptr;
    if (core->plainMalloc) std::free(ptr);
    else core->arena.Free(ptr, oldSize);
    return nullptr;
  }
  void* p;
  if (core->plainMalloc) p = std::realloc(ptr, newSize);
  else p = ptr ? core->arena.Resize(ptr, oldSize, newSize) : core->arena.Allocate(newSize);  // no ptr: oldSize is a type
  if (!p) std::abort();
  return p;
}

static int Panic(lua_State* L) {
  const char* msg = lua_tostring(L, -1);
  Debug::LogError(std::string("unprotected Lua error: ") + (msg ? msg : "?"));
  std::abort();
}

LuaEnv::LuaEnv(Memory memory) : core_(std::make_shared<EnvCore>()) {
  core_->plainMalloc = memory == Memory::Malloc;
  RegisterCoreValueBindings();
  lua_State* L = lua_newstate(&EnvCore::Allocate, core_.get());
  if (!L) std::abort();
  lua_atpanic(L, &Panic);
  detail::InstallTraceback(L);
  *static_cast<EnvCore**>(lua_getextraspace(L)) = core_.get();
  luaL_openlibs(L);

  // Searchers: preload, the custom loaders, then the Lua path searcher; no native modules.
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "searchers");
  lua_rawgeti(L, -1, 2);  // the Lua path searcher
  lua_pushlightuserdata(L, this);
  lua_pushcclosure(L, &LuaEnv::Searcher, 1);
  lua_rawseti(L, -3, 2);
  lua_rawseti(L, -2, 3);
  lua_pushnil(L);
  lua_rawseti(L, -2, 4);
  lua_pushnil(L);
  lua_rawseti(L, -2, 5);
  lua_pop(L, 2);

  // The main chunk is the cell maker: it is called with the value and returns a closure over a new local.
  if (luaL_loadstring(L, "local e = ... return function() return e end") != LUA_OK) std::abort();
  freshUpvalueRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
  if (luaL_loadstring(L, "return") != LUA_OK) std::abort();
  lua_pushnil(L);
  lua_setupvalue(L, -2, 1);
  blankUpvalueRef_ = luaL_ref(L, LUA_REGISTRYINDEX);

  detail::InstallHostTypes(L, *core_);
  core_->L.store(L);
  AddBuiltin("cjson", &luaopen_cjson);
}

LuaEnv::~LuaEnv() { Close(); }

void LuaEnv::AddBuiltin(const std::string& name, lua_CFunction open) {
  lua_State* L = State();
  if (!L) return Debug::LogError("AddBuiltin: the Lua environment has been disposed");
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "preload");
  lua_pushcfunction(L, open);
  lua_setfield(L, -2, name.c_str());
  lua_pop(L, 2);
}

void LuaEnv::AddLoader(Loader loader) { loaders_.push_back(std::move(loader)); }

int LuaEnv::Searcher(lua_State* L) {
  auto* env = static_cast<LuaEnv*>(lua_touserdata(L, lua_upvalueindex(1)));
  int n = env->Search(L);
  if (n < 0) return RaiseError(L);
  return n;
}

int LuaEnv::Search(lua_State* L) {
  try {
    std::size_t len = 0;
    const char* requested = lua_tolstring(L, 1, &len);
    if (!requested) {
      ErrorText() = "a module name must be a string";
      return -1;
    }
    for (auto& loader : loaders_) {
      std::string name(requested, len);
      std::optional<Bytes> bytes = loader(name);
      if (!bytes) continue;
      std::string chunkName = "@" + name;
      if (luaL_loadbufferx(L, reinterpret_cast<const char*>(bytes->data()), bytes->size(), chunkName.c_str(), "t") !=
          LUA_OK) {
        ErrorText() = lua_tostring(L, -1);
        lua_pop(L, 1);
        return -1;
      }
      lua_pushlstring(L, chunkName.data() + 1, chunkName.size() - 1);
      return 2;
    }
    lua_pushliteral(L, "no custom loader has the file");
    return 1;
  } catch (const std::exception& e) {
    detail::SetHostError(e);
  } catch (...) {
    detail::SetUnknownError();
  }
  return -1;
}

std::vector<LuaValue> LuaEnv::DoString(std::string_view chunk, const std::string& chunkName, const LuaTable& env) {
  lua_State* L = State();
  if (!L) {
    Debug::LogError("DoString: the Lua environment has been disposed");
    return {};
  }
  detail::CallFrame frame = detail::CallBase(L);
  [[maybe_unused]] int base = frame.base;
  if (luaL_loadbufferx(L, chunk.data(), chunk.size(), chunkName.c_str(), "t") != LUA_OK) {
    std::string msg = lua_tostring(L, -1);
    lua_settop(L, frame.restore);
    throw LuaException(msg);
  }
  if (!env.IsNil()) {
    env.Push(L);
    if (!lua_setupvalue(L, -2, 1)) lua_pop(L, 1);
  }
  detail::ProtectedCall(L, frame, 0, LUA_MULTRET);
  std::vector<LuaValue> results;
  for (int i = base, top = lua_gettop(L); i <= top; ++i) results.push_back(LuaValue::FromStack(L, i));
  lua_settop(L, frame.restore);
  return results;
}

// Compiled chunks kept beyond this many bytes of text are dropped (all but the running ones).
constexpr std::size_t kMaxCachedChunkBytes = 8u << 20;

std::shared_ptr<LuaEnv::CachedChunk> LuaEnv::CachedChunkFor(lua_State* L, std::string_view chunk,
                                                            const std::string& chunkName) {
  const std::size_t hash = std::hash<std::string_view>{}(chunk) * 31 + std::hash<std::string>{}(chunkName);
  auto [first, last] = chunks_.equal_range(hash);
  for (auto it = first; it != last; ++it)
    if (it->second->text == chunk && it->second->name == chunkName) return it->second;
  if (luaL_loadbufferx(L, chunk.data(), chunk.size(), chunkName.c_str(), "t") != LUA_OK) return nullptr;
  if (cachedBytes_ + chunk.size() > kMaxCachedChunkBytes) DropCachedChunks(L);
  auto cached = std::make_shared<CachedChunk>();
  cached->text.assign(chunk);
  cached->name = chunkName;
  cached->ref = luaL_ref(L, LUA_REGISTRYINDEX);
  cachedBytes_ += chunk.size();
  chunks_.emplace(hash, cached);
  return cached;
}

void LuaEnv::DropCachedChunks(lua_State* L) {
  for (auto it = chunks_.begin(); it != chunks_.end();) {
    if (it->second->running) {
      ++it;
      continue;
    }
    luaL_unref(L, LUA_REGISTRYINDEX, it->second->ref);
    cachedBytes_ -= it->second->text.size();
    it = chunks_.erase(it);
  }
}

std::vector<LuaValue> LuaEnv::DoCachedString(std::string_view chunk, const std::string& chunkName,
                                             const LuaTable& env) {
  lua_State* L = State();
  if (!L) {
    Debug::LogError("DoCachedString: the Lua environment has been disposed");
    return {};
  }
  detail::CallFrame frame = detail::CallBase(L);
  const int base = frame.base;
  std::shared_ptr<CachedChunk> cached = CachedChunkFor(L, chunk, chunkName);
  if (!cached) {
    std::string msg = lua_tostring(L, -1);
    lua_settop(L, frame.restore);
    throw LuaException(msg);
  }
  if (cached->running) {  // the function's _ENV cell belongs to the run below this one
    lua_settop(L, frame.restore);
    return DoString(chunk, chunkName, env);
  }

  // A new cell for _ENV, joined in place of the last run's: closures that run made keep their own.
  lua_rawgeti(L, LUA_REGISTRYINDEX, cached->ref);
  lua_rawgeti(L, LUA_REGISTRYINDEX, freshUpvalueRef_);
  if (env.IsNil()) lua_pushglobaltable(L);
  else env.Push(L);
  detail::ProtectedCall(L, detail::CallFrame{base + 1, frame.handler, frame.restore}, 1, 1);
  lua_upvaluejoin(L, base, 1, base + 1, 1);
  lua_settop(L, base);

  // Afterwards the cell is parked on a blank one, so the cached function pins no environment.
  struct Park {
    std::shared_ptr<EnvCore> core;
    CachedChunk& chunk;
    int blank;
    ~Park() {
      chunk.running = false;
      lua_State* s = core->L.load();
      if (!s) return;
      lua_rawgeti(s, LUA_REGISTRYINDEX, chunk.ref);
      lua_rawgeti(s, LUA_REGISTRYINDEX, blank);
      lua_upvaluejoin(s, -2, 1, -1, 1);
      lua_pop(s, 2);
    }
  } park{core_, *cached, blankUpvalueRef_};
  cached->running = true;
  detail::ProtectedCall(L, frame, 0, LUA_MULTRET);
  std::vector<LuaValue> results;
  for (int i = base, top = lua_gettop(L); i <= top; ++i) results.push_back(LuaValue::FromStack(L, i));
  lua_settop(L, frame.restore);
  return results;
}

LuaTable LuaEnv::Global() const {
  lua_State* L = State();
  if (!L) return {};
  lua_pushglobaltable(L);
  LuaTable t = LuaTable::FromStack(L, -1);
  lua_pop(L, 1);
  return t;
}

LuaTable LuaEnv::NewTable() {
  lua_State* L = State();
  if (!L) return {};
  lua_newtable(L);
  LuaTable t = LuaTable::FromStack(L, -1);
  lua_pop(L, 1);
  return t;
}

void LuaEnv::Tick() {
  lua_State* L = State();
  if (!L) return;
  std::vector<int> refs;
  {
    std::lock_guard lock(core_->pendingMutex);
    refs.swap(core_->pendingUnrefs);
  }
  for (int r : refs) luaL_unref(L, LUA_REGISTRYINDEX, r);
  core_->ReturnKept();
  for (auto it = core_->callables.begin(); it != core_->callables.end();)
    it = it->second.expired() ? core_->callables.erase(it) : std::next(it);
}

void LuaEnv::Dispose() {
  if (!core_->IsOpen()) return;
  int live = core_->liveFunctions.load();
  if (strict_ && live > 0)
    throw LuaException("the Lua environment cannot be disposed: " + std::to_string(live) +
                       " host-held script function(s) are still alive");
  Close();
}

void LuaEnv::Close() {
  lua_State* L = core_->L.exchange(nullptr);
  if (!L) return;
  core_->callables.clear();
  lua_close(L);
  core_->LuaClosed();
  core_->inlineShares.clear();  // shares of objects made while closing, which got no finalizer
  chunks_.clear();
  cachedBytes_ = 0;
  std::lock_guard lock(core_->pendingMutex);
  core_->pendingUnrefs.clear();
}

}  // namespace Engine::Lua
