// The state an environment shares with its handles: registry releases from any thread, Lua's allocator,
// and the blocks the host keeps past Lua's free of them.
#include "Platform/Lua/detail/EnvCore.h"

#include <cstdlib>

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
  void* p;
  if (core->plainMalloc) p = std::realloc(ptr, newSize);
  else p = ptr ? core->arena.Resize(ptr, oldSize, newSize) : core->arena.Allocate(newSize);  // no ptr: oldSize is a type
  if (!p) std::abort();
  return p;
}

}  // namespace Engine::Lua
