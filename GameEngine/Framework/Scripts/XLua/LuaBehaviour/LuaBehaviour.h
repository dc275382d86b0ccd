// The scripted component of scenes: runs its script in a private environment (lookups fall through
// to the globals), takes the class table the script returns, fills in the inspector values, calls
// "newWith", then forwards the lifecycle to the class table.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/LKVariables.h"
#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/ScriptReference.h"
#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/TLuaBehaviour.h"
#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/VariableArray.h"
#include "Platform/Reflection/TypeBuilder.h"

namespace Lumeko::Framework::XLuas {

class LuaBehaviour : public TLuaBehaviour<Engine::Lua::LuaTable> {
 public:
  std::shared_ptr<ScriptReference> script;
  std::optional<VariableArray> variables;
  std::optional<LKVariableses> lkVariableses;

  // Throws: no environment, a script that fails, a result other than one table ("error" + file name),
  // a class table without "newWith".
  void Initialize() override;
  std::string GetLuaPath() const override { return script ? script->Path() : std::string(); }
  std::string GetFileName() const override { return script ? script->Filename() : std::string(); }
  // Points the component at `path` (when not empty) and runs its lifecycle again.
  void ReSetLua(const std::string& path) override;
};
// Registered with its component constructor and inspector fields, so copies by type can add one.
LUMEKO_REFLECTABLE(LuaBehaviour);
// Lists the scripted component for lookups by type, with its component constructor; idempotent.
void RegisterLuaBehaviourTypes();

}  // namespace Lumeko::Framework::XLuas
