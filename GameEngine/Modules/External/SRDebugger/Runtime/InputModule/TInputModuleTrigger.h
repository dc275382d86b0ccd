// Triggers on the console's controls that swap the current event system's input module between the
// system's touch module (LumekoInputModule) and the engine's standard pointer module, so the console's
// ordinary controls work while it is open. After OnHandle exactly one of the two is active once the
// frame ends (the old one is destroyed at its end).
#pragma once

#include "GameEngine/Modules/Internal/Touch/LumekoInputModule.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/UI/BaseInputModule.h"
#include "Platform/UI/EventSystem.h"

namespace Lumeko::Modules::SRDebugger {

enum class IMInputMoudle { LumekoInputModule = 0, StandaloneInputModule = 1 };

template <class T>
class TInputModuleTrigger : public Engine::ScriptBehaviour {
 public:
  T* target = nullptr;
  IMInputMoudle ImInputMoudle = IMInputMoudle::LumekoInputModule;

  void Start() override { target = GetComponent<T>(); }

  void OnHandle() {
    auto* system = Engine::EventSystems::EventSystem::current();
    if (!system) return;
    Engine::GameObject& go = *system->gameObject();
    if (ImInputMoudle == IMInputMoudle::LumekoInputModule)
      ChangeComponent<Engine::EventSystems::StandaloneInputModule, Touch::LumekoInputModule>(go);
    else if (ImInputMoudle == IMInputMoudle::StandaloneInputModule)
      ChangeComponent<Touch::LumekoInputModule, Engine::EventSystems::StandaloneInputModule>(go);
  }

  template <class TOld, class TNew>
  static void ChangeComponent(Engine::GameObject& go) {
    if (auto* old = go.GetComponent<TOld>()) Engine::Object::Destroy(old);
    auto* now = go.GetComponent<TNew>();
    if (!now) go.AddComponent<TNew>();
    else if (!now->enabled()) now->SetEnabled(true);
  }
};

}  // namespace Lumeko::Modules::SRDebugger
