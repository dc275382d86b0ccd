// What lets the host share an object that a script constructor built inside its userdata.
//
// A script-made object lives in its userdata (one allocation, freed with it). When the host asks for
// shared ownership, a registry reference pins the userdata for as long as the host holds it, so the
// object stays where it is; the last host release drops the reference. The object is destroyed once
// both sides are done with it: Lua (its finalizer ran, or Lua freed the block) and the host (no share
// left), by whichever comes second. When the host still holds it as Lua lets go, the block is pinned:
// the allocator keeps it, and it is freed once the object is destroyed and Lua has freed it.
//
// Invariants: every field but `core`, `destroy` and `object` changes under `m`.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>

namespace Engine::Lua {

struct EnvCore;

namespace detail {

struct InlineShare {
  std::mutex m;
  std::weak_ptr<void> owner;  // the host's current shares of the object
  std::shared_ptr<EnvCore> core;
  void (*destroy)(void*) = nullptr;
  void* object = nullptr;
  void* block = nullptr;   // the userdata's memory, once pinned
  std::size_t blockSize = 0;  // its size, once Lua has freed it
  bool pinned = false;     // the allocator keeps the block when Lua frees it
  bool finalized = false;  // Lua is done with the object
  bool destroyed = false;
  bool luaFreed = false;   // Lua has freed the (pinned) block

  // Destroys the object once both Lua and the host are done with it; returns the block when it is now
  // free to go back (the caller frees it after letting go of `m`). `m` is held.
  void* Settle() {
    if (finalized && !destroyed && owner.expired()) {
      destroyed = true;
      if (destroy) destroy(object);
    }
    return destroyed && luaFreed ? std::exchange(block, nullptr) : nullptr;
  }
};

}  // namespace detail
}  // namespace Engine::Lua
