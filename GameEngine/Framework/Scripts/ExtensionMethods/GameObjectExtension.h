// Script-facing attach/detach operations of scene objects for the engine-event relays.
//
// HandleX adds the relay on first use (a destroyed one counts as missing) and adds the listener;
// UnHandleX removes one registration of the same callable and never adds a relay.
#pragma once

#include "GameEngine/Framework/Scripts/Events/MonoEvents/MonoEvents.h"
#include "Platform/Core/GameObject.h"

namespace Lumeko::Framework::ExtensionMethods {

using Action = Events::MonoEvents::SimpleEvent::Callback;
using ObjectAction = Events::MonoEvents::SimpleEvent1::Callback;

#define LUMEKO_RELAY_PAIR(Name, Cb)                         \
  static void Handle##Name(Engine::GameObject* go, Cb action); \
  static void UnHandle##Name(Engine::GameObject* go, const Cb& action);

struct GameObjectExtension {
  LUMEKO_RELAY_PAIR(StartEvent, Action)
  LUMEKO_RELAY_PAIR(UpdateEvent, Action)
  LUMEKO_RELAY_PAIR(FixedUpdateEvent, Action)
  LUMEKO_RELAY_PAIR(LateUpdateEvent, Action)
  LUMEKO_RELAY_PAIR(OnDestroyEvent, Action)
  LUMEKO_RELAY_PAIR(OnEnableEvent, Action)
  LUMEKO_RELAY_PAIR(OnDisableEvent, Action)
  LUMEKO_RELAY_PAIR(ApplicationPauseEvent, ObjectAction)
  LUMEKO_RELAY_PAIR(OnCollisionEnterEvent, ObjectAction)
  LUMEKO_RELAY_PAIR(OnCollisionStayEvent, ObjectAction)
  LUMEKO_RELAY_PAIR(OnCollisionExitEvent, ObjectAction)
  LUMEKO_RELAY_PAIR(OnTriggerEnterEvent, ObjectAction)
  LUMEKO_RELAY_PAIR(OnTriggerStayEvent, ObjectAction)
  LUMEKO_RELAY_PAIR(OnTriggerExitEvent, ObjectAction)
  LUMEKO_RELAY_PAIR(OnCollisionEnter2DEvent, ObjectAction)
  LUMEKO_RELAY_PAIR(OnCollisionStay2DEvent, ObjectAction)
  LUMEKO_RELAY_PAIR(OnCollisionExit2DEvent, ObjectAction)
  LUMEKO_RELAY_PAIR(OnTriggerEnter2DEvent, ObjectAction)
  LUMEKO_RELAY_PAIR(OnTriggerStay2DEvent, ObjectAction)
  LUMEKO_RELAY_PAIR(OnTriggerExit2DEvent, ObjectAction)
  LUMEKO_RELAY_PAIR(OnDrawGizmosEvent, Action)
  LUMEKO_RELAY_PAIR(OnDrawGizmosSelectedEvent, Action)
};

#undef LUMEKO_RELAY_PAIR

}  // namespace Lumeko::Framework::ExtensionMethods
