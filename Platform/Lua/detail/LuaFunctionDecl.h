// Declaration of LuaFunction (include LuaFunction.h, which adds its typed operations).
#pragma once

#include <tuple>
#include <vector>

#include "Platform/Core/Delegate.h"
#include "Platform/Lua/detail/LuaValueDecl.h"

namespace Engine::Lua {

class LuaFunction : public LuaValue {
 public:
  LuaFunction() = default;

  // The function at `index` (an empty handle when the value there is not a function).
  static LuaFunction FromStack(lua_State* L, int index);

  // R is void, one converted type, std::tuple<...> of several, or std::vector<LuaValue> for all results.
  // With a closed environment: logs an error and returns R's empty value.
  template <class R = void, class... A>
  R Call(const A&... args) const;
  // The same for callers that have checked that the environment is open and that this is its owner
  // thread; L is the environment's state.
  template <class R = void, class... A>
  [[gnu::always_inline]] inline R CallOn(lua_State* L, const A&... args) const;

  // The host callable of signature Sig made from this function; the same function always gives the
  // same callable (equal, so handlers can be removed). See Delegate.h for how it behaves.
  template <class Sig>
  Delegate<Sig> Cast() const;
};

}  // namespace Engine::Lua
