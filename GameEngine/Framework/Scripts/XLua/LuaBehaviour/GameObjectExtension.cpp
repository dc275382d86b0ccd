/*
 * Finds the Lua tables of scripted components on an object, its children or its parents, and keeps
 * one extra table per object for scripts. The six lookups differ just in which component list they
 * fetch; First and All then apply the same name test. The extra tables live in one process-wide
 * map without a lock, and GetLuaData alone adds to it. Nothing here drops entries when an object
 * dies, so DeleteDieLuaData has to be called for that.
 */
#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/GameObjectExtension.h"

#include <filesystem>
#include <stdexcept>

#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/LuaBehaviour.h"
#include "GameEngine/Framework/Scripts/XLua/LuaScriptManager/XLuaManager.h"

namespace Lumeko::Framework::XLuas {

using Engine::Lua::LuaTable;
using Scripted = TLuaBehaviour<LuaTable>;

namespace {

// A name fits either the script path's last part without its final extension or the component's
// file name. For "ui/Login.lua" the first form is "Login"; for "ui/Login.lua.txt" it is
// "Login.lua". Case counts.
bool Matches(const Scripted& c, const std::string& name) {
  return name.empty() || std::filesystem::path(c.GetLuaPath()).stem().string() == name || c.GetFileName() == name;
}

LuaTable First(const std::vector<Scripted*>& list, const std::string& name) {
  for (auto* c : list)
    if (Matches(*c, name)) return c->GetLuaTable();
  // No match gives a default-constructed table, so callers must test the result before using it.
  return {};
}

// Keeps the order of the component list, so its first element comes from the same component that
// First would choose.
std::vector<LuaTable> All(const std::vector<Scripted*>& list, const std::string& name) {
  std::vector<LuaTable> out;
  for (auto* c : list)
    if (Matches(*c, name)) out.push_back(c->GetLuaTable());
  return out;
}

}  // namespace

LuaTable GameObjectExtension::GetLuaTable(const Engine::GameObject& go, const std::string& name) {
  return First(go.GetComponents<Scripted>(), name);
}
std::vector<LuaTable> GameObjectExtension::GetLuaTables(const Engine::GameObject& go, const std::string& name) {
  return All(go.GetComponents<Scripted>(), name);
}
LuaTable GameObjectExtension::GetLuaTableInChildren(const Engine::GameObject& go, const std::string& name,
                                                    bool includeInactive) {
  return First(go.GetComponentsInChildren<Scripted>(includeInactive), name);
}
std::vector<LuaTable> GameObjectExtension::GetLuaTablesInChildren(const Engine::GameObject& go,
                                                                  const std::string& name, bool includeInactive) {
  return All(go.GetComponentsInChildren<Scripted>(includeInactive), name);
}
LuaTable GameObjectExtension::GetLuaTableInParent(const Engine::GameObject& go, const std::string& name,
                                                  bool includeInactive) {
  return First(go.GetComponentsInParent<Scripted>(includeInactive), name);
}
std::vector<LuaTable> GameObjectExtension::GetLuaTablesInParent(const Engine::GameObject& go,
                                                                const std::string& name, bool includeInactive) {
  return All(go.GetComponentsInParent<Scripted>(includeInactive), name);
}

std::map<std::uint64_t, LuaTable>& GameObjectExtension::Store() {
  // Built on first use, so it is ready even for a caller running during static initialisation.
  static std::map<std::uint64_t, LuaTable> store;
  return store;
}

// Asks without creating an entry, unlike GetLuaData.
bool GameObjectExtension::HasLuaData(const Engine::Object& obj) { return Store().contains(obj.GetInstanceID()); }

LuaTable GameObjectExtension::GetLuaData(const Engine::Object& obj) {
  auto& store = Store();
  auto it = store.find(obj.GetInstanceID());
  if (it != store.end()) return it->second;
  // The environment is needed for a miss alone; existing data is returned above without it.
  Engine::Lua::LuaEnv* env = XLuaManager::Instance()->LuaEnvInstance();
  if (!env) throw std::logic_error("There is no Lua environment for per-object data");
  // The new table is stored before it is returned, so the next call for this object finds it.
  return store.emplace(obj.GetInstanceID(), env->NewTable()).first->second;
}

// Does nothing when the object has no entry.
void GameObjectExtension::DeleteLuaData(const Engine::Object& obj) { Store().erase(obj.GetInstanceID()); }

void GameObjectExtension::DeleteAllLuaData() { Store().clear(); }

void GameObjectExtension::DeleteDieLuaData() {
  auto& store = Store();
  for (auto it = store.begin(); it != store.end();) {
    // erase hands back the following entry; advancing the erased iterator instead would be
    // undefined.
    if (!Engine::Object::FindObjectFromInstanceID(it->first)) it = store.erase(it);
    else ++it;
  }
}

}  // namespace Lumeko::Framework::XLuas
