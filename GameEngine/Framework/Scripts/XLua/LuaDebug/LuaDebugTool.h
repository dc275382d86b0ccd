// Lists the members (or the elements) of a host object for the script-side inspector.
#pragma once

#include <string>
#include <vector>

#include "Platform/Reflection/Reflect.h"

namespace Lumeko::Framework::LuaDebug {

struct LuaValueInfo {
  std::string name;
  std::string valueType;
  std::string valueStr;
  bool isValue = false;  // the value has members of its own to list
};

struct LuaDebugTool {
  // Lists: one row per element ("[i]"); other objects: public properties, then public fields. Null
  // elements and properties, and properties whose read fails, give a "Null" row; a field whose read
  // fails is left out. A generic type that is not an indexable list fails.
  static std::vector<LuaValueInfo> getUserDataInfo(const Engine::Reflection::Value& obj);
  // False for booleans, numbers, characters, text and enumerations.
  static bool IsValue(Engine::Reflection::Type type);
};

}  // namespace Lumeko::Framework::LuaDebug
