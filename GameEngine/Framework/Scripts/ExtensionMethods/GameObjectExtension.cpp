// The 22 relay attach/detach pairs.
#include "GameEngine/Framework/Scripts/ExtensionMethods/GameObjectExtension.h"

#include <stdexcept>

namespace Lumeko::Framework::ExtensionMethods {
namespace {

using namespace Events::MonoEvents;

// Every attach and detach goes through this check, so detaching from a destroyed object throws as
// well instead of being ignored.
Engine::GameObject& Live(Engine::GameObject* go) {
  if (!go || go->IsDestroyed()) throw std::invalid_argument("the scene object is null or destroyed");
  return *go;
}

// Looks for an existing relay first, so listeners of one relay type on the same object share one
// component and each event fires from one place.
template <class Relay>
Relay& GetOrAdd(Engine::GameObject& go) {
  if (auto* r = go.GetComponent<Relay>()) return *r;
  return go.AddComponent<Relay>();
}

}  // namespace

// Writes one attach/detach pair per row of the list. Event names the relay's accessor, which lets
// two rows share a component: OnEnableEvent and OnDisableEvent both use MonoEventOnEnableDisable.
// Detaching when no relay is present does nothing.
#define LUMEKO_DEFINE_RELAY(Name, Cb, Relay, Event)                                          \
  void GameObjectExtension::Handle##Name(Engine::GameObject* go, Cb action) {               \
    GetOrAdd<Relay>(Live(go)).Event().AddListener(std::move(action));                        \
  }                                                                                          \
  void GameObjectExtension::UnHandle##Name(Engine::GameObject* go, const Cb& action) {      \
    if (auto* r = Live(go).GetComponent<Relay>()) r->Event().RemoveListener(action);         \
  }
LUMEKO_RELAY_EVENTS(LUMEKO_DEFINE_RELAY)
#undef LUMEKO_DEFINE_RELAY

}  // namespace Lumeko::Framework::ExtensionMethods
