// What every scripted component offers: its instance environment, initialisation and script path.
#pragma once

#include <string>

#include "Platform/Lua/LuaTable.h"

namespace Lumeko::Framework::XLuas {

class ILuaExtendable {
 public:
  virtual ~ILuaExtendable() = default;
  virtual Engine::Lua::LuaTable GetLuaTable() const = 0;
  virtual void Initialize() = 0;
  virtual std::string GetLuaPath() const = 0;
};

}  // namespace Lumeko::Framework::XLuas
