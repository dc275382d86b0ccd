// The state an environment shares with its handles: registry releases from any thread, Lua's allocator,
// and the blocks the host keeps past Lua's free of them.
#include "Platform/Lua/detail/EnvCore.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/Log/Debug.h"
#include "Platform/Lua/detail/InlineShare.h"

extern "C" {
#include <lauxlib.h>
}

namespace Engine::Lua {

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
  if (newSize > core->refuseAbove) [[unlikely]]
    return core->OutOfMemory(newSize);
  void* p;
  if (core->plainMalloc) p = std::realloc(ptr, newSize);
  else p = ptr ? core->arena.Resize(ptr, oldSize, newSize) : core->arena.Allocate(newSize);  // no ptr: oldSize is a type
  if (!p) [[unlikely]]
    return core->OutOfMemory(newSize);
  return p;
}

void* EnvCore::OutOfMemory(std::size_t size) {
  // Lua keeps the old block of a failed resize; its error stops at a protected call with no glue
  // frame in between.
  if (bindingFrames == 0 && IsOpen()) return nullptr;
  const char* where = IsOpen() ? "inside a host call, where Lua cannot raise its memory error"
                               : "while the environment is made or closed";
  try {
    Debug::LogError("Lua ran out of memory: " + std::to_string(size) + " bytes could not be had " + where +
                    "; the process ends");
  } catch (...) {
    std::fprintf(stderr, "Lua ran out of memory: %zu bytes could not be had %s; the process ends\n", size, where);
  }
  std::abort();
}

void EnvCore::Warn(void* ud, const char* message, int toContinue) noexcept {
  auto* core = static_cast<EnvCore*>(ud);
  const bool first = !core->warningContinues;
  core->warningContinues = toContinue != 0;
  if (first && !toContinue && message[0] == '@') {  // a control message
    if (std::strcmp(message, "@on") == 0) core->warningsOn = true;
    else if (std::strcmp(message, "@off") == 0) core->warningsOn = false;
    return;
  }
  if (!core->warningsOn) return;
  try {
    core->warning += message;
    if (toContinue) return;
    std::string text = "Lua warning: " + core->warning;
    core->warning.clear();
    Debug::LogWarning(text);
  } catch (...) {
    core->warning.clear();  // out of memory: the warning is dropped rather than the process
  }
}

}  // namespace Engine::Lua
