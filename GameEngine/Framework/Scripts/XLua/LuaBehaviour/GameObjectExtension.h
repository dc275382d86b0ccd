// Script lookups of scripted components by name, and per-object script data.
//
// Per-object data is keyed by the object's instance id (never reused), created in the current
// environment on first use, and lives until deleted, until its object is found destroyed by
// DeleteDieLuaData, or until the environment is disposed (DeleteAllLuaData).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Platform/Core/GameObject.h"
#include "Platform/Lua/LuaTable.h"

namespace Lumeko::Framework::XLuas {

class GameObjectExtension {
 public:
  // An empty name matches every scripted component.
  static Engine::Lua::LuaTable GetLuaTable(const Engine::GameObject& go, const std::string& name = {});
  static std::vector<Engine::Lua::LuaTable> GetLuaTables(const Engine::GameObject& go, const std::string& name = {});
  static Engine::Lua::LuaTable GetLuaTableInChildren(const Engine::GameObject& go, const std::string& name = {},
                                                     bool includeInactive = false);
  static std::vector<Engine::Lua::LuaTable> GetLuaTablesInChildren(const Engine::GameObject& go,
                                                                   const std::string& name = {},
                                                                   bool includeInactive = false);
  static Engine::Lua::LuaTable GetLuaTableInParent(const Engine::GameObject& go, const std::string& name = {},
                                                   bool includeInactive = false);
  static std::vector<Engine::Lua::LuaTable> GetLuaTablesInParent(const Engine::GameObject& go,
                                                                 const std::string& name = {},
                                                                 bool includeInactive = false);

  static bool HasLuaData(const Engine::Object& obj);
  // Throws std::logic_error when there is no environment.
  static Engine::Lua::LuaTable GetLuaData(const Engine::Object& obj);
  static void DeleteLuaData(const Engine::Object& obj);
  static void DeleteAllLuaData();
  // Releases and removes the data of objects that have been destroyed.
  static void DeleteDieLuaData();
  static std::size_t LuaDataCount() { return Store().size(); }

 private:
  static std::map<std::uint64_t, Engine::Lua::LuaTable>& Store();
};

}  // namespace Lumeko::Framework::XLuas
