// One Lua 5.4 environment: standard libraries, built-in libraries by name ("cjson" preloaded), custom
// loaders, chunks run under a chunk name and an environment table, the host types under `CS`.
//
// Invariants:
//  - Loaders are asked in the order added, each starting from the requested module name; the first
//    that returns bytes wins and its chunk is named "@" + the name as that loader left it. Their
//    searcher sits right after package.preload; the native-module searchers are removed.
//  - Dispose with the strict option refuses (LuaException with the count) while host-held script
//    functions are alive, and the state stays open. Without it, Dispose closes the state: surviving
//    handles report use after close, surviving callables log a warning and do nothing.
//  - Lua code that runs out of memory gets Lua's "not enough memory" error, which pcall catches; a glue
//    function that runs out logs why and ends the process, so the glue's pushes never raise a Lua error.
//  - `warn` reaches the engine log as warnings, from warn("@on") on (finalizer errors included).
//  - A cached chunk runs exactly as a fresh load of the same text and name would: each run gets an
//    _ENV upvalue of its own (closures of earlier runs keep theirs); a run started while the same chunk
//    is still running compiles afresh. The cache dies with the state.
//  - Main thread only, except that handles may be released anywhere (collected at the next Tick).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Platform/Lua/Bytes.h"
#include "Platform/Lua/detail/EnvCore.h"
#include "Platform/Lua/LuaFunction.h"
#include "Platform/Lua/LuaTable.h"
#include "Platform/Lua/LuaValue.h"

extern "C" {
#include <lua.h>
}

namespace Engine::Lua {

// A custom loader: the bytes of the named module, or nothing; it may replace the name with the path it
// resolved (that name becomes the chunk name).
using Loader = std::function<std::optional<Bytes>(std::string& name)>;

class LuaEnv {
 public:
  // Where the state's memory comes from: the environment's arena (detail/EnvCore.h), or malloc, the default
  // under AddressSanitizer, whose quarantine then sees a use after free across reuse.
  enum class Memory { Arena, Malloc };
  explicit LuaEnv(Memory memory = kAddressSanitizer ? Memory::Malloc : Memory::Arena);
  ~LuaEnv();  // closes the state whatever the strict option says
  LuaEnv(const LuaEnv&) = delete;
  LuaEnv& operator=(const LuaEnv&) = delete;

  // Registers a built-in library in package.preload under `name`.
  void AddBuiltin(const std::string& name, lua_CFunction open);
  void AddLoader(Loader loader);

  // Runs `chunk` named `chunkName` with `env` as its _ENV (the global table when empty); returns its
  // results. A compile or run-time error throws LuaException with message and stack trace.
  std::vector<LuaValue> DoString(std::string_view chunk, const std::string& chunkName = "chunk",
                                 const LuaTable& env = LuaTable());

  // DoString for chunks run many times (scripted components): the text is compiled once per chunk
  // name, later runs reuse the compiled function. Compile errors are not cached.
  std::vector<LuaValue> DoCachedString(std::string_view chunk, const std::string& chunkName,
                                       const LuaTable& env = LuaTable());

  LuaTable Global() const;
  LuaTable NewTable();

  // Releases references dropped on other threads; call once per frame.
  void Tick();

  void SetStrictDispose(bool strict) { strict_ = strict; }
  bool StrictDispose() const { return strict_; }
  void Dispose();
  bool IsDisposed() const { return !core_->IsOpen(); }
  // Host-held script functions (LuaFunction handles, callables made from script functions included).
  int LiveFunctionCount() const { return core_->liveFunctions.load(); }

  // The main Lua state (null once disposed).
  lua_State* State() const { return core_->L.load(); }
  const std::shared_ptr<EnvCore>& Core() const { return core_; }

 private:
  struct CachedChunk {
    std::string text;
    std::string name;
    int ref = -2;          // the compiled main function
    bool running = false;  // its _ENV upvalue belongs to the run on the stack
  };

  static int Searcher(lua_State* L);
  int Search(lua_State* L);
  void Close();
  // The cached chunk for (text, name), compiling it when absent; null with the error message pushed when
  // it does not compile.
  std::shared_ptr<CachedChunk> CachedChunkFor(lua_State* L, std::string_view chunk, const std::string& chunkName);
  void DropCachedChunks(lua_State* L);

  std::unordered_multimap<std::size_t, std::shared_ptr<CachedChunk>> chunks_;
  std::size_t cachedBytes_ = 0;
  int freshUpvalueRef_ = -2;  // function(e) -> a closure whose one upvalue is a new cell holding e
  int blankUpvalueRef_ = -2;  // a closure whose upvalue holds nil: parks the cached functions' _ENV

  std::shared_ptr<EnvCore> core_;
  std::vector<Loader> loaders_;
  bool strict_ = false;
};

}  // namespace Engine::Lua
