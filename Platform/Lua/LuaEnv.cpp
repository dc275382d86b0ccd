// Environments: the state with its libraries, loaders, chunks run once or cached, ticks and dispose.
#include "Platform/Lua/LuaEnv.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "Platform/Log/Debug.h"
#include "Platform/Lua/ValueTypes.h"
#include "Platform/Lua/detail/BindingFrame.h"
#include "Platform/Lua/detail/HostTypes.h"
#include "Platform/Lua/detail/InlineShare.h"
#include "Platform/Lua/detail/Stack.h"

extern "C" {
#include <lauxlib.h>
#include <lua-cjson.h>
#include <lualib.h>
}

namespace Engine::Lua {

// Lua calls this only for an error raised outside any protected call. Logging comes first because
// the process ends here. An error object that is neither a string nor a number has no text and is
// logged as "?".
static int Panic(lua_State* L) {
  const char* msg = lua_tostring(L, -1);
  Debug::LogError(std::string("unprotected Lua error: ") + (msg ? msg : "?"));
  std::abort();
}

// The core is made before the state because lua_newstate hands it to the allocator, and
// `plainMalloc` is set before the first allocation can ask for it.
LuaEnv::LuaEnv(Memory memory) : core_(std::make_shared<EnvCore>()) {
  core_->plainMalloc = memory == Memory::Malloc;
  RegisterCoreValueBindings();
  lua_State* L = lua_newstate(&EnvCore::Allocate, core_.get());
  if (!L) {
    Debug::LogError("a Lua environment could not be made: out of memory");
    std::abort();
  }
  lua_atpanic(L, &Panic);
  lua_setwarnf(L, &EnvCore::Warn, core_.get());
  // This empties the stack and leaves the handler at index 1, where CallBase looks for it. Each
  // later step here must pop what it pushes, or the main stack would carry leftovers above the
  // handler.
  detail::InstallTraceback(L);
  *static_cast<EnvCore**>(lua_getextraspace(L)) = core_.get();
  luaL_openlibs(L);

  // Searchers: preload, the custom loaders, then the Lua path searcher; no native modules.
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "searchers");
  lua_rawgeti(L, -1, 2);  // the Lua path searcher
  // The closure keeps the bare address of this environment. That holds because a LuaEnv can be
  // neither copied nor moved, and its destructor closes the state.
  lua_pushlightuserdata(L, this);
  lua_pushcclosure(L, &LuaEnv::Searcher, 1);
  // The table is at -3 here. Storing the closure pops it and leaves the path searcher on top,
  // ready for slot 3, where it overwrites the C library searcher.
  lua_rawseti(L, -3, 2);
  lua_rawseti(L, -2, 3);
  lua_pushnil(L);
  // Slot 4 held the all-in-one C searcher. `require` stops at the first nil slot, so the search
  // now ends after slot 3.
  lua_rawseti(L, -2, 4);
  lua_pushnil(L);
  lua_rawseti(L, -2, 5);
  lua_pop(L, 2);

  // The main chunk is the cell maker: it is called with the value and returns a closure over a new local.
  if (luaL_loadstring(L, "local e = ... return function() return e end") != LUA_OK) std::abort();
  freshUpvalueRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
  if (luaL_loadstring(L, "return") != LUA_OK) std::abort();
  // A loaded chunk starts with the globals table in its first upvalue; nil replaces it so that
  // this closure keeps no table alive.
  lua_pushnil(L);
  lua_setupvalue(L, -2, 1);
  blankUpvalueRef_ = luaL_ref(L, LUA_REGISTRYINDEX);

  detail::InstallHostTypes(L, *core_);
  // The state is published only once it is fully set up. AddBuiltin reads it through State(), so
  // it has to come after this line.
  core_->L.store(L);
  AddBuiltin("cjson", &luaopen_cjson);
}

LuaEnv::~LuaEnv() { Close(); }

// The library is not opened here: `require` calls `open` the first time a script asks for `name`.
// A name already loaded keeps its module, since `require` looks in package.loaded first.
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

// The inner block ends the binding frame before RaiseError, because a Lua error may leave by
// longjmp, which would skip the frame's destructor.
int LuaEnv::Searcher(lua_State* L) {
  auto* env = static_cast<LuaEnv*>(lua_touserdata(L, lua_upvalueindex(1)));
  int n;
  {
    detail::BindingFrame frame(L);
    n = env->Search(L);
  }
  if (n < 0) return RaiseError(L);
  return n;
}

// Returns the number of values pushed for `require`, or -1 with the reason in ErrorText().
// Exceptions from loaders are caught here so that none unwinds through Lua's own frames.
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
      // Mode "t" accepts source text only, so precompiled chunks are refused. A module that is
      // found but does not compile ends the search with an error; later loaders are not asked.
      if (luaL_loadbufferx(L, reinterpret_cast<const char*>(bytes->data()), bytes->size(), chunkName.c_str(), "t") !=
          LUA_OK) {
        ErrorText() = lua_tostring(L, -1);
        lua_pop(L, 1);
        return -1;
      }
      // The second value is what `require` passes to the chunk after the module name. For the
      // chunk name "@ui/main.lua" it is "ui/main.lua".
      lua_pushlstring(L, chunkName.data() + 1, chunkName.size() - 1);
      return 2;
    }
    // A string instead of a function means "not found"; `require` goes on to the next searcher and
    // puts the text in its error if all of them fail.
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
  // Taken before the chunk is loaded, so that the handler lies below the function and the function
  // lands exactly at `base`.
  detail::CallFrame frame = detail::CallBase(L);
  [[maybe_unused]] int base = frame.base;
  if (luaL_loadbufferx(L, chunk.data(), chunk.size(), chunkName.c_str(), "t") != LUA_OK) {
    std::string msg = lua_tostring(L, -1);
    lua_settop(L, frame.restore);
    throw LuaException(msg);
  }
  if (!env.IsNil()) {
    env.Push(L);
    // lua_setupvalue pops the table only when it succeeds, so the failure path pops it to keep the
    // function on top for the call.
    if (!lua_setupvalue(L, -2, 1)) lua_pop(L, 1);
  }
  detail::ProtectedCall(L, frame, 0, LUA_MULTRET);
  std::vector<LuaValue> results;
  // The results replace the function from `base` up. With base 2 and three results the top is 4
  // and slots 2 to 4 are read; with no results the top is 1 and the loop does not run.
  for (int i = base, top = lua_gettop(L); i <= top; ++i) results.push_back(LuaValue::FromStack(L, i));
  lua_settop(L, frame.restore);
  return results;
}

// Compiled chunks kept beyond this many bytes of text are dropped (all but the running ones).
constexpr std::size_t kMaxCachedChunkBytes = 8u << 20;

// The hash only narrows the search; text and name are compared in full, so colliding chunks stay
// apart. On success the stack is left as it was.
std::shared_ptr<LuaEnv::CachedChunk> LuaEnv::CachedChunkFor(lua_State* L, std::string_view chunk,
                                                            const std::string& chunkName) {
  const std::size_t hash = std::hash<std::string_view>{}(chunk) * 31 + std::hash<std::string>{}(chunkName);
  auto [first, last] = chunks_.equal_range(hash);
  for (auto it = first; it != last; ++it)
    if (it->second->text == chunk && it->second->name == chunkName) return it->second;
  if (luaL_loadbufferx(L, chunk.data(), chunk.size(), chunkName.c_str(), "t") != LUA_OK) return nullptr;
  // The limit is 8,388,608 bytes. With 8,388,000 cached, a chunk of 1,000 bytes triggers the drop.
  // A chunk larger than the whole limit is still stored. The function just compiled is on the
  // stack, so dropping does not touch it.
  if (cachedBytes_ + chunk.size() > kMaxCachedChunkBytes) DropCachedChunks(L);
  auto cached = std::make_shared<CachedChunk>();
  cached->text.assign(chunk);
  cached->name = chunkName;
  cached->ref = luaL_ref(L, LUA_REGISTRYINDEX);
  cachedBytes_ += chunk.size();
  chunks_.emplace(hash, cached);
  return cached;
}

// A running chunk is kept because its run still needs `ref` when it ends: a freed registry index
// can be handed out again, and parking would then alter another value.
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
  // This happens when a chunk calls into the host, which runs the same text and name again.
  // Joining a new cell now would change the globals of the run in progress.
  if (cached->running) {  // the function's _ENV cell belongs to the run below this one
    lua_settop(L, frame.restore);
    return DoString(chunk, chunkName, env);
  }

  // A new cell for _ENV, joined in place of the last run's: closures that run made keep their own.
  lua_rawgeti(L, LUA_REGISTRYINDEX, cached->ref);
  lua_rawgeti(L, LUA_REGISTRYINDEX, freshUpvalueRef_);
  if (env.IsNil()) lua_pushglobaltable(L);
  else env.Push(L);
  // The function sits at `base`, the cell maker at base + 1 and its argument at base + 2. The call
  // leaves the new closure at base + 1, where the join takes its upvalue.
  detail::ProtectedCall(L, detail::CallFrame{base + 1, frame.handler, frame.restore}, 1, 1);
  lua_upvaluejoin(L, base, 1, base + 1, 1);
  lua_settop(L, base);

  // Afterwards the cell is parked on a blank one, so the cached function pins no environment.
  struct Park {
    std::shared_ptr<EnvCore> core;
    CachedChunk& chunk;
    int blank;
    // Runs on normal return and when the call throws. If the chunk closed the environment, the
    // state is null and only the flag is reset. `cached` is declared earlier, so the chunk
    // outlives this object.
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
  // Set only after the cell has been made and joined, so an error in those steps cannot leave the
  // chunk marked as running.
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
    // The list is swapped out under the lock and released after it, so other threads dropping
    // handles wait only for the swap.
    refs.swap(core_->pendingUnrefs);
  }
  for (int r : refs) luaL_unref(L, LUA_REGISTRYINDEX, r);
  core_->ReturnKept();
  // The map holds weak pointers, so entries whose callable has died would pile up without this
  // sweep.
  for (auto it = core_->callables.begin(); it != core_->callables.end();)
    it = it->second.expired() ? core_->callables.erase(it) : std::next(it);
}

// Does nothing on an environment already closed. The count is checked before anything is torn
// down, so a refusal leaves the environment usable.
void LuaEnv::Dispose() {
  if (!core_->IsOpen()) return;
  int live = core_->liveFunctions.load();
  if (strict_ && live > 0)
    throw LuaException("the Lua environment cannot be disposed: " + std::to_string(live) +
                       " host-held script function(s) are still alive");
  Close();
}

void LuaEnv::Close() {
  // The null goes in before lua_close, so handles released by finalizers see a closed environment
  // and leave the registry alone. It also makes a second Close return at once.
  lua_State* L = core_->L.exchange(nullptr);
  if (!L) return;
  core_->callables.clear();
  lua_close(L);
  core_->LuaClosed();
  core_->inlineShares.clear();  // shares of objects made while closing, which got no finalizer
  chunks_.clear();
  cachedBytes_ = 0;
  std::lock_guard lock(core_->pendingMutex);
  // The queued numbers index a registry that no longer exists.
  core_->pendingUnrefs.clear();
}

}  // namespace Engine::Lua
