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

// The engine-event relays scripts attach to, listed once for the declarations, the definitions and the
// script registration: X(name, callback, relay component, the component's event).
#define LUMEKO_RELAY_EVENTS(X)                                                                     \
  X(StartEvent, Action, MonoEventStart, StartEvent)                                                \
  X(UpdateEvent, Action, MonoEventUpdate, UpdateEvent)                                             \
  X(FixedUpdateEvent, Action, MonoEventFixedUpdate, FixedUpdateEvent)                              \
  X(LateUpdateEvent, Action, MonoEventLateUpdate, LateUpdateEvent)                                 \
  X(OnDestroyEvent, Action, MonoEventOnDestroy, OnDestroyEvent)                                    \
  X(OnEnableEvent, Action, MonoEventOnEnableDisable, OnEnableEvent)                                \
  X(OnDisableEvent, Action, MonoEventOnEnableDisable, OnDisableEvent)                              \
  X(ApplicationPauseEvent, ObjectAction, MonoEventOnPause, OnPauseEvent)                           \
  X(OnCollisionEnterEvent, ObjectAction, MonoEventPhysicsCollision, OnCollisionEnterEvent)         \
  X(OnCollisionStayEvent, ObjectAction, MonoEventPhysicsCollision, OnCollisionStayEvent)           \
  X(OnCollisionExitEvent, ObjectAction, MonoEventPhysicsCollision, OnCollisionExitEvent)           \
  X(OnTriggerEnterEvent, ObjectAction, MonoEventPhysicsTrigger, OnTriggerEnterEvent)               \
  X(OnTriggerStayEvent, ObjectAction, MonoEventPhysicsTrigger, OnTriggerStayEvent)                 \
  X(OnTriggerExitEvent, ObjectAction, MonoEventPhysicsTrigger, OnTriggerExitEvent)                 \
  X(OnCollisionEnter2DEvent, ObjectAction, MonoEventPhysicsCollision2D, OnCollisionEnter2DEvent)   \
  X(OnCollisionStay2DEvent, ObjectAction, MonoEventPhysicsCollision2D, OnCollisionStay2DEvent)     \
  X(OnCollisionExit2DEvent, ObjectAction, MonoEventPhysicsCollision2D, OnCollisionExit2DEvent)     \
  X(OnTriggerEnter2DEvent, ObjectAction, MonoEventPhysicsTrigger2D, OnTriggerEnter2DEvent)         \
  X(OnTriggerStay2DEvent, ObjectAction, MonoEventPhysicsTrigger2D, OnTriggerStay2DEvent)           \
  X(OnTriggerExit2DEvent, ObjectAction, MonoEventPhysicsTrigger2D, OnTriggerExit2DEvent)           \
  X(OnDrawGizmosEvent, Action, MonoEventOnDrawGizmos, OnDrawGizmosEvent)                           \
  X(OnDrawGizmosSelectedEvent, Action, MonoEventOnDrawGizmos, OnDrawGizmosSelectedEvent)

struct GameObjectExtension {
#define LUMEKO_DECLARE_RELAY(Name, Cb, Relay, Event)          \
  static void Handle##Name(Engine::GameObject* go, Cb action); \
  static void UnHandle##Name(Engine::GameObject* go, const Cb& action);
  LUMEKO_RELAY_EVENTS(LUMEKO_DECLARE_RELAY)
#undef LUMEKO_DECLARE_RELAY
};

}  // namespace Lumeko::Framework::ExtensionMethods
