// What lets the host share an object that a script constructor built inside its userdata.
//
// A script-made class object lives in its userdata (one allocation, freed with it). When the host asks
// for shared ownership, the userdata is pinned by a registry reference for as long as the host holds
// it, so the object stays where it is; the last host release drops the reference. If the environment
// closes while the host still holds the object, Lua frees every userdata: the finalizer then leaves
// the object alone and marks it orphaned, the allocator keeps the block, and whichever of the two
// (Lua's free, the host's last release) comes second frees the block; the host's release destroys the
// object.
//
// Invariants: `owner` is written on the owner thread only; the flags and `block` change under `m`.
#pragma once

#include <memory>
#include <mutex>

namespace Engine::Lua {

struct EnvCore;

namespace detail {

struct InlineShare {
  std::mutex m;
  std::weak_ptr<void> owner;  // the host's current shares of the object
  std::shared_ptr<EnvCore> core;
  void (*destroy)(void*) = nullptr;
  void* object = nullptr;
  void* block = nullptr;  // the userdata's memory, once orphaned
  bool orphaned = false;  // the environment closed while the host held the object
  bool hostDone = false;  // the host's last share is gone (orphaned objects only)
  bool luaDone = false;   // Lua has freed the userdata (orphaned objects only)
};

}  // namespace detail
}  // namespace Engine::Lua
