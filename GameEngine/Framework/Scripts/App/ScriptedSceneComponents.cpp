/*
 * Turns a scene document's scripted entry into a LuaBehaviour bound to a module name. Register
 * installs the factory under TypeName, and the document builder then calls it for each matching
 * component with the owner object and its JSON.
 */
#include "GameEngine/Framework/Scripts/App/ScriptedSceneComponents.h"

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/LuaBehaviour.h"
#include "Platform/Assets/SceneDocument.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Log/Debug.h"

namespace Lumeko::Framework::App {

void ScriptedSceneComponents::Register() {
  Engine::Assets::SceneDocument::RegisterComponentFactory(
      TypeName, [](Engine::GameObject& owner, const Engine::Assets::ComponentData& data) {
        auto json = LKJson::DeserializeSafeMode(data.json);
        const LKJsonObject* script = json ? json->Find("script") : nullptr;
        // Unreadable JSON, a missing "script" and a non-string value all end as an empty name, so
        // the check below handles them together, before any component is added.
        std::string module = script ? script->AsString().value_or("") : "";
        if (module.empty()) {
          Engine::Debug::LogError("scripted component without a script on " + owner.name());
          return;
        }
        // The builder wakes the object after it returns, so the reference is in place for Awake.
        auto& behaviour = owner.AddComponent<XLuas::LuaBehaviour>();
        behaviour.script = std::make_shared<XLuas::ScriptReference>(module);
      });
}

}  // namespace Lumeko::Framework::App
