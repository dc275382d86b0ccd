// Declaration of LuaValue (include LuaValue.h, which adds its typed operations).
#pragma once

#include <memory>
#include <string>

#include "Platform/Lua/detail/EnvCore.h"

struct lua_State;

namespace Engine::Lua {

class LuaValue {
 public:
  LuaValue() = default;
  LuaValue(const LuaValue& other);
  LuaValue(LuaValue&& other) noexcept;
  LuaValue& operator=(const LuaValue& other);
  LuaValue& operator=(LuaValue&& other) noexcept;
  virtual ~LuaValue();

  // The value at `index` of L's stack (nil when L is not an environment's state).
  static LuaValue FromStack(lua_State* L, int index);

  bool IsNil() const { return type_ <= 0; }
  // LUA_TNIL, LUA_TBOOLEAN, ... as Lua numbers its types; LUA_TNONE for an empty handle.
  int Type() const { return type_; }
  const char* TypeName() const;
  // True while the environment that made this value is open.
  bool IsAlive() const { return core_ && core_->IsOpen(); }
  // Conversion as host parameters are converted; throws LuaException when the value does not fit.
  template <class T>
  T As() const;

  // Pushes the value (nil for an empty or dead handle) onto L, which must belong to the same environment.
  void Push(lua_State* L) const;
  // Identity of the Lua value (tables, functions, userdata); null for other values.
  const void* Pointer() const;
  friend bool operator==(const LuaValue& a, const LuaValue& b);

  // The environment's main state, or null (logging `what` as an error) when it is closed or empty.
  lua_State* StateFor(const char* what) const;
  const std::shared_ptr<EnvCore>& Core() const { return core_; }
  // The value's registry reference (meaningful while IsAlive()).
  int Reference() const { return ref_; }

 protected:
  void Assign(lua_State* L, int index, bool counted = false);
  void Release();

  std::shared_ptr<EnvCore> core_;
  int ref_ = -2;     // LUA_NOREF
  int type_ = -1;    // LUA_TNONE
  bool counted_ = false;  // counts in EnvCore::liveFunctions (LuaFunction handles)
};

}  // namespace Engine::Lua

