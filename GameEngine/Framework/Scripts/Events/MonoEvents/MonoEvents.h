// Relay components: each turns engine callbacks of its object into script listener lists.
//
// A destroyed relay empties its events (MonoEventOnDestroy triggers OnDestroyEvent first). Gizmo
// events never fire in the runtime; mouse events fire when the engine raises mouse callbacks.
#pragma once

#include "GameEngine/Framework/Scripts/Events/MonoEvents/SimpleEvent.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Input/PhysicsMessages.h"

namespace Lumeko::Framework::Events::MonoEvents {

// The event keeps no record of having fired, so a listener added after Start has run is not called
// for it.
class MonoEventStart : public Engine::ScriptBehaviour {
 public:
  // The reference points into the component, so it must not be kept beyond the component's life.
  // The same holds for the accessors of the other relays.
  SimpleEvent& StartEvent() { return startEvent_; }

 protected:
  void Start() override { startEvent_.Trigger(); }
  // Dropping the listeners lets go of the script callables, which could otherwise be held for as
  // long as the component's memory is.
  void OnDestroy() override { startEvent_.RemoveAllListeners(); }

 private:
  SimpleEvent startEvent_;
};

// Listeners run one after another inside this component's Update, in the order they were added, so
// a slow one delays those after it.
class MonoEventUpdate : public Engine::ScriptBehaviour {
 public:
  SimpleEvent& UpdateEvent() { return updateEvent_; }

 protected:
  void Update() override { updateEvent_.Trigger(); }
  void OnDestroy() override { updateEvent_.RemoveAllListeners(); }

 private:
  SimpleEvent updateEvent_;
};

// Work tied to the fixed step belongs here rather than on the Update relay, as the two callbacks
// need not come equally often.
class MonoEventFixedUpdate : public Engine::ScriptBehaviour {
 public:
  SimpleEvent& FixedUpdateEvent() { return fixedUpdateEvent_; }

 protected:
  void FixedUpdate() override { fixedUpdateEvent_.Trigger(); }
  void OnDestroy() override { fixedUpdateEvent_.RemoveAllListeners(); }

 private:
  SimpleEvent fixedUpdateEvent_;
};

// Each phase has its own component, so an object carries only the relays it was given.
class MonoEventLateUpdate : public Engine::ScriptBehaviour {
 public:
  SimpleEvent& LateUpdateEvent() { return lateUpdateEvent_; }

 protected:
  void LateUpdate() override { lateUpdateEvent_.Trigger(); }
  void OnDestroy() override { lateUpdateEvent_.RemoveAllListeners(); }

 private:
  SimpleEvent lateUpdateEvent_;
};

class MonoEventOnDestroy : public Engine::ScriptBehaviour {
 public:
  SimpleEvent& OnDestroyEvent() { return onDestroyEvent_; }

 protected:
  void OnDestroy() override {
    // The order matters: clearing first would leave Trigger an empty list, and no listener would
    // hear of the destruction.
    onDestroyEvent_.Trigger();
    onDestroyEvent_.RemoveAllListeners();
  }

 private:
  SimpleEvent onDestroyEvent_;
};

// Disabling leaves both lists intact, so listeners hear later enables too; only destruction
// empties them. An enable that came before a listener was added is not replayed.
class MonoEventOnEnableDisable : public Engine::ScriptBehaviour {
 public:
  SimpleEvent& OnEnableEvent() { return onEnableEvent_; }
  SimpleEvent& OnDisableEvent() { return onDisableEvent_; }

 protected:
  void OnEnable() override { onEnableEvent_.Trigger(); }
  void OnDisable() override { onDisableEvent_.Trigger(); }
  void OnDestroy() override {
    onEnableEvent_.RemoveAllListeners();
    onDisableEvent_.RemoveAllListeners();
  }

 private:
  SimpleEvent onEnableEvent_, onDisableEvent_;
};

// One event serves both directions: the listener gets true on pausing and false on resuming, and
// has to check which.
class MonoEventOnPause : public Engine::ScriptBehaviour {
 public:
  SimpleEvent1& OnPauseEvent() { return onPauseEvent_; }

 protected:
  void OnApplicationPause(bool paused) override { onPauseEvent_.Trigger(Engine::Reflection::Value::From(paused)); }
  void OnDestroy() override { onPauseEvent_.RemoveAllListeners(); }

 private:
  SimpleEvent1 onPauseEvent_;
};

// The three events of a physics relay, by message.
struct PhysicsEvents {
  SimpleEvent1 enter, stay, exit;
  // Whatever is neither Enter nor Stay goes to exit, so a further message value would need its own
  // branch here.
  SimpleEvent1& For(Engine::PhysicsMessage m) {
    return m == Engine::PhysicsMessage::Enter ? enter : m == Engine::PhysicsMessage::Stay ? stay : exit;
  }
  // Must cover every list in the struct, since the physics relays' OnDestroy relies on it alone.
  void Clear() {
    enter.RemoveAllListeners();
    stay.RemoveAllListeners();
    exit.RemoveAllListeners();
  }
};

// The engine reports all three phases through the single OnCollision call, and For picks the list
// by message.
class MonoEventPhysicsCollision : public Engine::ScriptBehaviour, public Engine::IPhysicsReceiver {
 public:
  SimpleEvent1& OnCollisionEnterEvent() { return e_.enter; }
  SimpleEvent1& OnCollisionStayEvent() { return e_.stay; }
  SimpleEvent1& OnCollisionExitEvent() { return e_.exit; }
  // The contact arrives as a const reference and is wrapped with From, whereas the trigger relays
  // wrap a mutable collider with Ref.
  void OnCollision(Engine::PhysicsMessage m, const Engine::Collision& c) override {
    e_.For(m).Trigger(Engine::Reflection::Value::From(c));
  }

 protected:
  void OnDestroy() override { e_.Clear(); }

 private:
  PhysicsEvents e_;
};

// Listeners receive the other collider, not a contact description as with the collision relay.
class MonoEventPhysicsTrigger : public Engine::ScriptBehaviour, public Engine::IPhysicsReceiver {
 public:
  SimpleEvent1& OnTriggerEnterEvent() { return e_.enter; }
  SimpleEvent1& OnTriggerStayEvent() { return e_.stay; }
  SimpleEvent1& OnTriggerExitEvent() { return e_.exit; }
  void OnTrigger(Engine::PhysicsMessage m, Engine::Collider& other) override {
    e_.For(m).Trigger(Engine::Reflection::Value::Ref(other));
  }

 protected:
  void OnDestroy() override { e_.Clear(); }

 private:
  PhysicsEvents e_;
};

// The 2D counterpart overrides OnCollision2D, so 3D contacts do not reach its lists.
class MonoEventPhysicsCollision2D : public Engine::ScriptBehaviour, public Engine::IPhysicsReceiver {
 public:
  SimpleEvent1& OnCollisionEnter2DEvent() { return e_.enter; }
  SimpleEvent1& OnCollisionStay2DEvent() { return e_.stay; }
  SimpleEvent1& OnCollisionExit2DEvent() { return e_.exit; }
  void OnCollision2D(Engine::PhysicsMessage m, const Engine::Collision2D& c) override {
    e_.For(m).Trigger(Engine::Reflection::Value::From(c));
  }

 protected:
  void OnDestroy() override { e_.Clear(); }

 private:
  PhysicsEvents e_;
};

// Overrides OnTrigger2D only, and hands listeners the other Collider2D by Ref.
class MonoEventPhysicsTrigger2D : public Engine::ScriptBehaviour, public Engine::IPhysicsReceiver {
 public:
  SimpleEvent1& OnTriggerEnter2DEvent() { return e_.enter; }
  SimpleEvent1& OnTriggerStay2DEvent() { return e_.stay; }
  SimpleEvent1& OnTriggerExit2DEvent() { return e_.exit; }
  void OnTrigger2D(Engine::PhysicsMessage m, Engine::Collider2D& other) override {
    e_.For(m).Trigger(Engine::Reflection::Value::Ref(other));
  }

 protected:
  void OnDestroy() override { e_.Clear(); }

 private:
  PhysicsEvents e_;
};

// The runtime has no editor: these events never fire on a device.
class MonoEventOnDrawGizmos : public Engine::ScriptBehaviour {
 public:
  SimpleEvent& OnDrawGizmosEvent() { return onDrawGizmosEvent_; }
  SimpleEvent& OnDrawGizmosSelectedEvent() { return onDrawGizmosSelectedEvent_; }

 protected:
  // No member triggers these lists; they only hold listeners until this point.
  void OnDestroy() override {
    onDrawGizmosEvent_.RemoveAllListeners();
    onDrawGizmosSelectedEvent_.RemoveAllListeners();
  }

 private:
  SimpleEvent onDrawGizmosEvent_, onDrawGizmosSelectedEvent_;
};

// Mouse listeners get no argument, so one callable added to several of these events cannot tell
// which one fired.
class MonoEventOnMouse : public Engine::ScriptBehaviour, public Engine::IMouseReceiver {
 public:
  SimpleEvent& OnMouseDownEvent() { return down_; }
  SimpleEvent& OnMouseDragEvent() { return drag_; }
  SimpleEvent& OnMouseEnterEvent() { return enter_; }
  SimpleEvent& OnMouseExitEvent() { return exit_; }
  SimpleEvent& OnMouseOverEvent() { return over_; }
  SimpleEvent& OnMouseUpEvent() { return up_; }
  SimpleEvent& OnMouseUpAsButtonEvent() { return upAsButton_; }
  void OnMouse(Engine::MouseMessage m) override;

 protected:
  void OnDestroy() override;

 private:
  SimpleEvent down_, drag_, enter_, exit_, over_, up_, upAsButton_;
};

// Being defined outside the class in a header, this needs inline to avoid duplicate definitions
// when several sources include it.
inline void MonoEventOnMouse::OnMouse(Engine::MouseMessage m) {
  using M = Engine::MouseMessage;
  // There is no default branch, so a message not listed here triggers nothing.
  switch (m) {
    case M::Down: down_.Trigger(); break;
    case M::Drag: drag_.Trigger(); break;
    case M::Enter: enter_.Trigger(); break;
    case M::Exit: exit_.Trigger(); break;
    case M::Over: over_.Trigger(); break;
    case M::Up: up_.Trigger(); break;
    case M::UpAsButton: upAsButton_.Trigger(); break;
  }
}

inline void MonoEventOnMouse::OnDestroy() {
  // Pointers are needed: copies of the events would clear their own lists and leave the members'
  // lists filled. A new event member must be added here as well as to the switch.
  for (SimpleEvent* e : {&down_, &drag_, &enter_, &exit_, &over_, &up_, &upAsButton_}) e->RemoveAllListeners();
}

}  // namespace Lumeko::Framework::Events::MonoEvents
