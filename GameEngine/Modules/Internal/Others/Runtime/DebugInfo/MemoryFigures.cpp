#include "GameEngine/Modules/Internal/Others/Runtime/DebugInfo/MemoryFigures.h"

#include <lua.h>
#include <malloc.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocator interface (its header is not installed with GCC's runtime here).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
extern "C" std::size_t __sanitizer_get_heap_size();
#endif

#include "GameEngine/Framework/Scripts/XLua/LuaScriptManager/XLuaManager.h"
#include "Platform/Lua/LuaEnv.h"

namespace Lumeko::Others {

namespace {
std::function<MemoryFigures()>& Replaced() {
  static std::function<MemoryFigures()> source;
  return source;
}

std::int64_t LuaHeap() {
  using Framework::XLuas::XLuaManager;
  // Looking must not create the manager.
  if (!XLuaManager::HasInstance()) return 0;
  Engine::Lua::LuaEnv* env = XLuaManager::Instance()->LuaEnvInstance();
  if (!env || env->IsDisposed() || !env->State()) return 0;
  lua_State* L = env->State();
  return static_cast<std::int64_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + lua_gc(L, LUA_GCCOUNTB, 0);
}
}  // namespace

MemoryFigures MemorySource::Read() {
  if (auto& source = Replaced()) return source();
  MemoryFigures f;
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's allocator replaces glibc's, whose mallinfo2 then reads zero.
  f.allocatedBytes = static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
  f.reservedBytes = static_cast<std::int64_t>(__sanitizer_get_heap_size());
#else
  struct mallinfo2 m = mallinfo2();
  f.allocatedBytes = static_cast<std::int64_t>(m.uordblks + m.hblkhd);
  f.reservedBytes = static_cast<std::int64_t>(m.arena + m.hblkhd);
#endif
  f.managedHeapBytes = LuaHeap();
  return f;
}

void MemorySource::Replace(std::function<MemoryFigures()> source) { Replaced() = std::move(source); }

}  // namespace Lumeko::Others
