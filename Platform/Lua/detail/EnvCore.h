// The state an environment shares with every handle into it; handles outlive the environment safely.
//
// Invariants:
//  - `L` is the main Lua thread while the environment is open and null once it is closed; it is only
//    read or used on the owner thread, except for the null test.
//  - Registry references dropped on another thread wait in `pendingUnrefs` until the next Tick.
//  - `liveFunctions` counts the LuaFunction handles alive on the host side (script functions the host
//    holds, callables made from them included); strict dispose refuses while it is not zero.
//  - Lua's blocks come from `arena`, or from malloc when `plainMalloc` is set. Blocks the host keeps
//    past Lua's free of them (objects it holds as the environment closes, or whose registry pin a
//    script removed) are counted in `keptBlocks`; the arena's chunks go once Lua is gone and no kept
//    block is left.
//  - An allocation that fails while no glue frame is open (BindingFrame.h) fails for Lua, which raises
//    "not enough memory" where a pcall catches it; inside one, or while the state is made or closed,
//    the reason is logged and the process ends.
//  - Lua warnings go to the engine log as warnings once a script turns them on ("@on"), as the stock
//    interpreter's do to standard error.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/Lua/detail/BlockArena.h"

struct lua_State;

namespace Engine::Lua {

namespace detail {
struct InlineShare;
}

// A per-thread address: telling threads apart by it takes no call into the thread library.
inline const void* ThreadTag() {
  static thread_local const char tag = 0;
  return &tag;
}

struct EnvCore : std::enable_shared_from_this<EnvCore> {
  std::atomic<lua_State*> L{nullptr};
  const void* ownerTag = ThreadTag();  // the core is made on its owner thread
  std::atomic<int> liveFunctions{0};
  int objectCacheRef = -1;  // registry index of the weak identity cache

  std::mutex pendingMutex;
  std::vector<int> pendingUnrefs;

  // (function address, callable signature) -> the one callable made from that function.
  std::map<std::pair<const void*, const void*>, std::weak_ptr<void>> callables;
  // A userdata block whose free the allocator hands to the host: a script-made object the host may
  // still hold (see InlineShare.h), or a host value made while the environment closes, which Lua gives
  // no finalizer, so `release` lets go of what it holds.
  struct PinnedBlock {
    std::shared_ptr<detail::InlineShare> share;
    void (*release)(void* userdata) = nullptr;
    void* userdata = nullptr;
  };
  // Owner thread only.
  std::unordered_map<void*, PinnedBlock> pinnedBlocks;
  // Box -> share state of script-made objects the host has held. Owner thread only.
  std::unordered_map<const void*, std::shared_ptr<detail::InlineShare>> inlineShares;

  // The allocator's while Lua runs; past that only under keptMutex.
  BlockArena arena;
  bool plainMalloc = false;  // set before the state is made
  std::mutex keptMutex;
  std::size_t keptBlocks = 0;
  std::vector<std::pair<void*, std::size_t>> keptFreed;  // freed on other threads, or while closing
  bool luaGone = false;  // lua_close has returned
  int bindingFrames = 0;  // glue frames open since the last protected call into Lua
  // Allocations of more bytes fail as if the system had none left (tests of the out-of-memory paths).
  std::size_t refuseAbove = static_cast<std::size_t>(-1);

  bool warningsOn = false;
  bool warningContinues = false;
  std::string warning;  // the pieces of a warning not finished yet

  bool IsOpen() const { return L.load(std::memory_order_acquire) != nullptr; }
  bool OnOwnerThread() const { return ThreadTag() == ownerTag; }
  // Releases a registry reference now on the owner thread, or at the next Tick elsewhere.
  void Unref(int ref);
  // The core of the environment that runs `L` (stored in the state's extra space).
  static EnvCore* From(lua_State* L);
  // Lua's allocator (lua_Alloc).
  static void* Allocate(void* core, void* ptr, std::size_t oldSize, std::size_t newSize);
  // Lua's warning function (lua_WarnFunction).
  static void Warn(void* core, const char* message, int toContinue) noexcept;
  // Called by the allocator for a block of `size` bytes Lua frees: true when the host keeps the block
  // (it is Lua's no longer; freed here if the host is done with it too), false when the allocator frees
  // it.
  bool ReleasePinned(void* block, std::size_t size);
  // The host's free of a block it kept, from any thread.
  void FreeKept(void* block, std::size_t size);
  // Owner thread: the kept blocks other threads freed go back to the arena.
  void ReturnKept();
  // Owner thread, once lua_close has returned.
  void LuaClosed();

 private:
  void* OutOfMemory(std::size_t size);
};

}  // namespace Engine::Lua
