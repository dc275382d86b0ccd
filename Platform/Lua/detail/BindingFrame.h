// The C++ part of a glue function, as the allocator sees it. Lua raises its memory error by a longjmp
// to the nearest protected call; from inside a glue function that jump would pass over the frame's C++
// objects, so while one is on the stack the allocator logs and ends the process instead. A protected
// call the glue makes into Lua starts a new count: an error raised in there stops at that call.
//
// Invariants:
//  - A glue function opens its frame in a scope that closes before it raises its Lua error.
//  - Only environments' states (their extra space holds the EnvCore), on the owner thread.
#pragma once

#include "Platform/Lua/detail/EnvCore.h"
#include "Platform/Lua/detail/TypeBinding.h"

extern "C" {
#include <lua.h>
}

namespace Engine::Lua::detail {

inline EnvCore* CoreOf(lua_State* L) { return *static_cast<EnvCore**>(lua_getextraspace(L)); }

class BindingFrame {
 public:
  explicit BindingFrame(lua_State* L) : core_(CoreOf(L)) { ++core_->bindingFrames; }
  ~BindingFrame() { --core_->bindingFrames; }
  BindingFrame(const BindingFrame&) = delete;
  BindingFrame& operator=(const BindingFrame&) = delete;

 private:
  EnvCore* core_;
};

// A glue function from its C++ part `Part` (a result count, or -1 with ErrorText() set): the part runs
// as a binding frame, and its error is raised once the frame is closed.
template <int (*Part)(lua_State*)>
int Glue(lua_State* L) {
  int n;
  {
    BindingFrame frame(L);
    n = Part(L);
  }
  return n < 0 ? RaiseError(L) : n;
}

// lua_pcall from glue code, with Lua's own memory errors allowed inside.
inline int GluePcall(lua_State* L, int nargs, int nresults, int handler) {
  EnvCore* core = CoreOf(L);
  const int frames = core->bindingFrames;
  core->bindingFrames = 0;
  const int status = lua_pcall(L, nargs, nresults, handler);
  core->bindingFrames = frames;
  return status;
}

}  // namespace Engine::Lua::detail
