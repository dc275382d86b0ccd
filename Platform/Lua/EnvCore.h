// The state an environment shares with every handle into it; handles outlive the environment safely.
//
// Invariants:
//  - `L` is the main Lua thread while the environment is open and null once it is closed; it is only
//    read or used on the owner thread, except for the null test.
//  - Registry references dropped on another thread wait in `pendingUnrefs` until the next Tick.
//  - `liveFunctions` counts the LuaFunction handles alive on the host side (script functions the host
//    holds, callables made from them included); strict dispose refuses while it is not zero.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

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

  bool IsOpen() const { return L.load(std::memory_order_acquire) != nullptr; }
  bool OnOwnerThread() const { return ThreadTag() == ownerTag; }
  // Releases a registry reference now on the owner thread, or at the next Tick elsewhere.
  void Unref(int ref);
  // The core of the environment that runs `L` (stored in the state's extra space).
  static EnvCore* From(lua_State* L);
  // Called by the allocator for a block Lua frees: true when the host keeps the block (it is Lua's no
  // longer; freed here if the host is done with it too), false when the allocator frees it.
  bool ReleasePinned(void* block);
};

}  // namespace Engine::Lua
