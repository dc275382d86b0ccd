// The 22 relay attach/detach pairs.
#include "GameEngine/Framework/Scripts/ExtensionMethods/GameObjectExtension.h"

#include <stdexcept>

namespace Lumeko::Framework::ExtensionMethods {
namespace {

using namespace Events::MonoEvents;

Engine::GameObject& Live(Engine::GameObject* go) {
  if (!go || go->IsDestroyed()) throw std::invalid_argument("the scene object is null or destroyed");
  return *go;
}

template <class Relay>
Relay& GetOrAdd(Engine::GameObject& go) {
  if (auto* r = go.GetComponent<Relay>()) return *r;
  return go.AddComponent<Relay>();
}

}  // namespace

#define LUMEKO_RELAY_PAIR(Name, Cb, Relay, Event)                                            \
  void GameObjectExtension::Handle##Name(Engine::GameObject* go, Cb action) {               \
    GetOrAdd<Relay>(Live(go)).Event().AddListener(std::move(action));                        \
  }                                                                                          \
  void GameObjectExtension::UnHandle##Name(Engine::GameObject* go, const Cb& action) {      \
    if (auto* r = Live(go).GetComponent<Relay>()) r->Event().RemoveListener(action);         \
  }

LUMEKO_RELAY_PAIR(StartEvent, Action, MonoEventStart, StartEvent)
LUMEKO_RELAY_PAIR(UpdateEvent, Action, MonoEventUpdate, UpdateEvent)
LUMEKO_RELAY_PAIR(FixedUpdateEvent, Action, MonoEventFixedUpdate, FixedUpdateEvent)
LUMEKO_RELAY_PAIR(LateUpdateEvent, Action, MonoEventLateUpdate, LateUpdateEvent)
LUMEKO_RELAY_PAIR(OnDestroyEvent, Action, MonoEventOnDestroy, OnDestroyEvent)
LUMEKO_RELAY_PAIR(OnEnableEvent, Action, MonoEventOnEnableDisable, OnEnableEvent)
LUMEKO_RELAY_PAIR(OnDisableEvent, Action, MonoEventOnEnableDisable, OnDisableEvent)
LUMEKO_RELAY_PAIR(ApplicationPauseEvent, ObjectAction, MonoEventOnPause, OnPauseEvent)
LUMEKO_RELAY_PAIR(OnCollisionEnterEvent, ObjectAction, MonoEventPhysicsCollision, OnCollisionEnterEvent)
LUMEKO_RELAY_PAIR(OnCollisionStayEvent, ObjectAction, MonoEventPhysicsCollision, OnCollisionStayEvent)
LUMEKO_RELAY_PAIR(OnCollisionExitEvent, ObjectAction, MonoEventPhysicsCollision, OnCollisionExitEvent)
LUMEKO_RELAY_PAIR(OnTriggerEnterEvent, ObjectAction, MonoEventPhysicsTrigger, OnTriggerEnterEvent)
LUMEKO_RELAY_PAIR(OnTriggerStayEvent, ObjectAction, MonoEventPhysicsTrigger, OnTriggerStayEvent)
LUMEKO_RELAY_PAIR(OnTriggerExitEvent, ObjectAction, MonoEventPhysicsTrigger, OnTriggerExitEvent)
LUMEKO_RELAY_PAIR(OnCollisionEnter2DEvent, ObjectAction, MonoEventPhysicsCollision2D, OnCollisionEnter2DEvent)
LUMEKO_RELAY_PAIR(OnCollisionStay2DEvent, ObjectAction, MonoEventPhysicsCollision2D, OnCollisionStay2DEvent)
LUMEKO_RELAY_PAIR(OnCollisionExit2DEvent, ObjectAction, MonoEventPhysicsCollision2D, OnCollisionExit2DEvent)
LUMEKO_RELAY_PAIR(OnTriggerEnter2DEvent, ObjectAction, MonoEventPhysicsTrigger2D, OnTriggerEnter2DEvent)
LUMEKO_RELAY_PAIR(OnTriggerStay2DEvent, ObjectAction, MonoEventPhysicsTrigger2D, OnTriggerStay2DEvent)
LUMEKO_RELAY_PAIR(OnTriggerExit2DEvent, ObjectAction, MonoEventPhysicsTrigger2D, OnTriggerExit2DEvent)
LUMEKO_RELAY_PAIR(OnDrawGizmosEvent, Action, MonoEventOnDrawGizmos, OnDrawGizmosEvent)
LUMEKO_RELAY_PAIR(OnDrawGizmosSelectedEvent, Action, MonoEventOnDrawGizmos, OnDrawGizmosSelectedEvent)

#undef LUMEKO_RELAY_PAIR

}  // namespace Lumeko::Framework::ExtensionMethods
