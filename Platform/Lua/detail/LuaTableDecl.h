// Declaration of LuaTable (include LuaTable.h, which adds its typed operations).
#pragma once

#include <cstddef>
#include <functional>

#include "Platform/Lua/detail/LuaValueDecl.h"

namespace Engine::Lua {

class LuaTable : public LuaValue {
 public:
  LuaTable() = default;
  // The table at `index` (an empty handle when the value there is not a table).
  static LuaTable FromStack(lua_State* L, int index);
  // The table `value` refers to, taking over its reference (an empty handle when it is not a table).
  static LuaTable Take(LuaValue&& value);

  // t[key] with metamethods; a missing key reads as T's empty value (nil converts to null/0/""/none).
  // A value that does not convert to T throws LuaException; so does an error in a metamethod.
  template <class T, class K>
  T Get(const K& key) const;
  // t[key] = value with metamethods.
  template <class K, class V>
  void Set(const K& key, const V& value);
  template <class K>
  bool ContainsKey(const K& key) const;

  // The border of the sequence part (the # operator without metamethods).
  std::size_t Length() const;
  void SetMetaTable(const LuaTable& meta);
  LuaTable GetMetaTable() const;
  // Every key and value, in Lua's iteration order (raw).
  void ForEach(const std::function<void(const LuaValue& key, const LuaValue& value)>& fn) const;
};

}  // namespace Engine::Lua
