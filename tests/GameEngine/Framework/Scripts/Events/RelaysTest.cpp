// Engine-event relays seen from scripts: every kind reaches its callback, removal by the same function,
// destruction empties the relays, failing and self-removing listeners do not cut the walk short.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "GameEngine/Framework/Scripts/Events/MonoEvents/MonoEvents.h"
#include "Platform/Core/Application.h"
#include "Platform/Core/Handle.h"
#include "Platform/Input/Collider2D.h"
#include "Platform/Input/PhysicsMessages.h"
#include "Platform/Lua/LuaTable.h"
#include "tests/Support/Surface/SurfaceFixture.h"

namespace {

using namespace Engine;
using namespace Lumeko::Framework::Events::MonoEvents;

// Fixture that drives the relays through the script table R. Objects reach Lua through the global
// "target", which each attach or detach overwrites, and callbacks append their tags to a
// script-side log read with Take.
class Relays : public Lumeko::Testing::SurfaceFixture {
 public:
  // Public because the case lambdas call it through a Relays&, which a test class derived from
  // this one could not do with a protected member.
  void Run(int n, double delta = 1.0 / 60) { Frames(n, delta); }

 protected:
  void SetUp() override {
    // Has to come first, as Load and SetGlobal work on what the base fixture prepares.
    SurfaceFixture::SetUp();
    SetGlobal("R", Load("relays")[0]);
  }
  // Reads the log and empties it, so each call reports only what ran since the last one: two
  // frames with one listener fewer give "u,u" and then "u".
  std::string Take() { return Eval("R.take()").As<std::string>(); }
  // Name and tag are pasted into Lua source between single quotes, so neither may contain a quote.
  void Attach(GameObject& go, const std::string& name, const std::string& tag) {
    SetGlobal("target", &go);
    env->DoString("R.attach(target, '" + name + "', '" + tag + "')");
  }
  // Takes the same name and tag as the matching Attach, since removal goes by the function that
  // was registered.
  void Detach(GameObject& go, const std::string& name, const std::string& tag) {
    SetGlobal("target", &go);
    env->DoString("R.detach(target, '" + name + "', '" + tag + "')");
  }
};

TEST_F(Relays, EachKindReachesItsScriptCallback) {
  // One row per event: the relay's name in the script, the action that raises it, and the log
  // expected from a listener tagged "x".
  struct Case {
    const char* op;
    std::function<void(Relays&, GameObject&)> raise;
    const char* expect;
  };
  // Makes a new partner object for each raise. Its name is what the callback reports, as in
  // "x:hit3d".
  auto other = [](const char* name) -> GameObject& { return GameObject::Create(name); };
  auto collision = [&](PhysicsMessage m) {
    // Captures m and other by value because this lambda is stored in the table and runs after the
    // enclosing call, and its parameter m, are gone.
    return [m, other](Relays&, GameObject& go) {
      Collision c;
      c.gameObject = &other("hit3d");
      PhysicsMessages::SendCollision(go, m, c);
    };
  };
  auto trigger = [&](PhysicsMessage m) {
    return [m, other](Relays&, GameObject& go) {
      PhysicsMessages::SendTrigger(go, m, other("zone3d").AddComponent<Collider>());
    };
  };
  auto collision2d = [&](PhysicsMessage m) {
    return [m, other](Relays&, GameObject& go) {
      Collision2D c;
      c.gameObject = &other("hit2d");
      PhysicsMessages::SendCollision2D(go, m, c);
    };
  };
  auto trigger2d = [&](PhysicsMessage m) {
    return [m, other](Relays&, GameObject& go) {
      PhysicsMessages::SendTrigger2D(go, m, other("zone2d").AddComponent<BoxCollider2D>());
    };
  };
  auto frame = [](Relays& t, GameObject&) { t.Run(1); };
  // The fixed update row uses one frame of 1.5 / 60 = 0.025 s instead of about 0.0167 s, and its
  // single "x" expects exactly one fixed step in it. The enable row switches the object off first,
  // because it is already active when the listener is attached. The pause row expects both edges,
  // each with its flag.
  const Case cases[] = {
      {"StartEvent", frame, "x"},
      {"UpdateEvent", frame, "x"},
      {"FixedUpdateEvent", [](Relays& t, GameObject&) { t.Run(1, 1.5 / 60); }, "x"},
      {"LateUpdateEvent", frame, "x"},
      {"OnDestroyEvent", [](Relays& t, GameObject& go) { Object::Destroy(&go); t.Run(1); }, "x"},
      {"OnEnableEvent", [](Relays&, GameObject& go) { go.SetActive(false); go.SetActive(true); }, "x"},
      {"OnDisableEvent", [](Relays&, GameObject& go) { go.SetActive(false); }, "x"},
      {"ApplicationPauseEvent", [](Relays&, GameObject&) { Application::SetPause(true); Application::SetPause(false); },
       "x:true,x:false"},
      {"OnCollisionEnterEvent", collision(PhysicsMessage::Enter), "x:hit3d"},
      {"OnCollisionStayEvent", collision(PhysicsMessage::Stay), "x:hit3d"},
      {"OnCollisionExitEvent", collision(PhysicsMessage::Exit), "x:hit3d"},
      {"OnTriggerEnterEvent", trigger(PhysicsMessage::Enter), "x:zone3d"},
      {"OnTriggerStayEvent", trigger(PhysicsMessage::Stay), "x:zone3d"},
      {"OnTriggerExitEvent", trigger(PhysicsMessage::Exit), "x:zone3d"},
      {"OnCollisionEnter2DEvent", collision2d(PhysicsMessage::Enter), "x:hit2d"},
      {"OnCollisionStay2DEvent", collision2d(PhysicsMessage::Stay), "x:hit2d"},
      {"OnCollisionExit2DEvent", collision2d(PhysicsMessage::Exit), "x:hit2d"},
      {"OnTriggerEnter2DEvent", trigger2d(PhysicsMessage::Enter), "x:zone2d"},
      {"OnTriggerStay2DEvent", trigger2d(PhysicsMessage::Stay), "x:zone2d"},
      {"OnTriggerExit2DEvent", trigger2d(PhysicsMessage::Exit), "x:zone2d"},
      // The runtime has no editor: gizmo events never fire.
      {"OnDrawGizmosEvent", frame, ""},
      {"OnDrawGizmosSelectedEvent", frame, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    GameObject& go = GameObject::Create(std::string("obj_") + c.op);
    Attach(go, c.op, "x");
    // Drops anything logged while attaching, so the next Take holds the raise alone.
    Take();
    // The destroy row ends the object's life inside raise, after which the reference go must not
    // be used. The handle tells whether the object still exists.
    Engine::Handle<GameObject> alive(go);
    c.raise(*this, go);
    EXPECT_EQ(Take(), c.expect);
    // The same function detaches it: raising again reaches nothing.
    if (alive && std::string(c.op) != "StartEvent") {
      // The start row is left out because a start step runs once per object, so silence on a
      // second raise would prove nothing about detaching.
      Detach(go, c.op, "x");
      c.raise(*this, go);
      EXPECT_EQ(Take(), "");
    }
    if (alive) Object::Destroy(alive.Get());
    // Destruction takes effect at the end of a frame. Running one and dropping its log keeps this
    // row's last callbacks out of the next row.
    Frames(1);
    Take();
  }
}

TEST_F(Relays, TwiceRegisteredRunsTwiceAndOneRemovalLeavesOne) {
  GameObject& go = GameObject::Create("twice");
  Attach(go, "UpdateEvent", "u");
  Attach(go, "UpdateEvent", "u");
  Frames(1);
  EXPECT_EQ(Take(), "u,u");
  // Removes one of two identical registrations; the other has to keep running.
  Detach(go, "UpdateEvent", "u");
  Frames(1);
  EXPECT_EQ(Take(), "u");
  EXPECT_EQ(go.GetComponents<MonoEventUpdate>().size(), 1u);  // one relay for both registrations
}

// Looking for a listener to remove must not create the relay component as a side effect, so both
// lookups have to find nothing.
TEST_F(Relays, DetachingNeverAddsARelay) {
  GameObject& go = GameObject::Create("bare");
  Detach(go, "UpdateEvent", "u");
  Detach(go, "OnCollisionEnter2DEvent", "u");
  EXPECT_EQ(go.GetComponent<MonoEventUpdate>(), nullptr);
  EXPECT_EQ(go.GetComponent<MonoEventPhysicsCollision2D>(), nullptr);
}

TEST_F(Relays, SelfRemovalDoesNotStopTheWalk) {
  GameObject& go = GameObject::Create("abc");
  SetGlobal("target", &go);
  // B takes itself off the list during the first walk. C must still get its turn in that walk, and
  // only A and C remain for the next one.
  env->DoString("R.selfRemoving(target)");
  Frames(1);
  EXPECT_EQ(Take(), "A,B,C");
  Frames(1);
  EXPECT_EQ(Take(), "A,C");
  EXPECT_EQ(CountLog(LogType::Exception), 0u);
}

TEST_F(Relays, AdditionsCountFromTheNextDispatch) {
  GameObject& go = GameObject::Create("grows");
  SetGlobal("target", &go);
  // A listener added during a dispatch waits for the next one, so the walk covers only the
  // listeners present when it began.
  env->DoString("R.adding(target)");
  Frames(1);
  EXPECT_EQ(Take(), "adder,second");
  Frames(1);
  EXPECT_EQ(Take(), "adder,second,added");
}

TEST_F(Relays, FailingListenerIsLoggedAndTheRestRun) {
  GameObject& go = GameObject::Create("fails");
  SetGlobal("target", &go);
  env->DoString("R.failing(target)");
  Frames(1);
  EXPECT_EQ(Take(), "first,last");
  // The script error ends up in the log once, as an exception, instead of leaving the dispatch and
  // cutting off "last".
  EXPECT_EQ(CountLog(LogType::Exception, "listener broke"), 1u);
}

TEST_F(Relays, DestroyingTheObjectMidWalkFreesNothingUnderIt) {
  GameObject& go = GameObject::Create("doomed");
  SetGlobal("target", &go);
  env->DoString("R.destroying(target)");
  Frames(1);
  // Destruction emptied the relay before the second listener's turn; the walk ends cleanly.
  EXPECT_EQ(Take(), "destroyer");
  // Another frame shows that no listener of the destroyed object is still being called.
  Frames(1);
  EXPECT_EQ(Take(), "");
}

TEST_F(Relays, DestroyCallsOnDestroyOnceAndEmptiesEveryRelay) {
  GameObject& go = GameObject::Create("gone");
  // Baseline for script functions held by the host. Each of the three attachments must add one,
  // and destruction must bring the count back here.
  int before = env->LiveFunctionCount();
  Attach(go, "OnDestroyEvent", "d");
  Attach(go, "UpdateEvent", "u");
  Attach(go, "OnCollisionEnterEvent", "c");
  EXPECT_EQ(env->LiveFunctionCount(), before + 3);
  Object::Destroy(&go);
  Frames(1);  // the last update runs, then the destruction at the end of the frame
  // The collision listener stays silent as no collision is sent; it is attached only to check that
  // its relay lets go as well.
  EXPECT_EQ(Take(), "u,d");
  // The count is read after a tick so that the environment can process the functions just
  // released.
  env->Tick();
  EXPECT_EQ(env->LiveFunctionCount(), before);  // every relay let go of its listeners
  Frames(1);
  EXPECT_EQ(Take(), "");
}

TEST_F(Relays, EnableListenerFirstFiresAtTheNextReEnabling) {
  GameObject& go = GameObject::Create("active");
  Attach(go, "OnEnableEvent", "e");
  // The object was already enabled when the listener came, and attaching does not replay that
  // event.
  EXPECT_EQ(Take(), "");
  go.SetActive(false);
  go.SetActive(true);
  EXPECT_EQ(Take(), "e");
}

TEST_F(Relays, StartListenerAttachedAfterTheStartStepNeverFires) {
  GameObject& go = GameObject::Create("late");
  Attach(go, "StartEvent", "s");
  Frames(1);
  EXPECT_EQ(Take(), "s");
  // The start step of this object has passed, so "s2" has no event left to run on and "s" must not
  // run again either.
  Attach(go, "StartEvent", "s2");
  Frames(2);
  EXPECT_EQ(Take(), "");
}

}  // namespace
