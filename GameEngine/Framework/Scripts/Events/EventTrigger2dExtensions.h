// Shortcuts that fetch (adding when missing) the UI trigger of an object or of a transform's object.
#pragma once

#include "GameEngine/Framework/Scripts/Events/UIEventTrigger.h"
#include "Platform/Core/Transform.h"

namespace Lumeko::Framework::Events {

struct EventTrigger2dExtensions {
  static UIEventTrigger* OnEventTrigger2d(Engine::GameObject* obj) { return UIEventTrigger::Get(obj); }
  static UIEventTrigger* OnUIEventTrigger(Engine::Transform* tf) {
    return tf ? UIEventTrigger::Get(tf->gameObject()) : nullptr;
  }
};

}  // namespace Lumeko::Framework::Events
