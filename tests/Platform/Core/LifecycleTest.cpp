// Component lifecycle order, destruction, handles and walk safety.
#include <algorithm>
#include <stdexcept>

#include "Platform/Core/Application.h"

#include "Platform/Core/Handle.h"
#include "Platform/Core/Time.h"
#include "tests/Platform/Core/CoreFixture.h"

using namespace Engine;
using CoreTest::Events;
using CoreTest::Probe;

namespace {

// Pins down when component callbacks run and what destruction does to objects, handles and running
// callbacks. Probes write their callbacks into the shared log behind Events(); a test builds
// objects, drives the fixture's loop with fixed time steps and compares what TakeEvents() hands
// back with an exact list. TakeEvents() also empties the log, so a call whose result is dropped
// marks where the part under test begins. Creation, activation and DestroyImmediate act inside the
// call, while Start, the updates and a plain Destroy need a frame to run.
class LifecycleTest : public CoreTest::CoreFixture {};

// The leading bar keeps markers apart from probe entries, which read name.callback. The expected
// lists can then show on which side of a step a callback fell.
void Mark(const char* m) { Events().push_back(std::string("|") + m); }

// The expected list is the whole log of a case, markers included, so an extra callback fails the
// case just as a missing one does.
struct LifecycleCase {
  const char* name;
  std::function<void(PlayerLoop&)> steps;
  std::vector<std::string> expected;
};

TEST_F(LifecycleTest, OrderOfCallbacks) {
  const LifecycleCase cases[] = {
      {"added to an active object, then one frame",
       [](PlayerLoop& loop) {
         // Awake and OnEnable run inside AddComponent, which is why they stand before the marker;
         // Start waits for the frame.
         GameObject::Create("go").AddComponent<Probe>("A");
         Mark("frame");
         loop.RunFrame(0.01);
       },
       {"A.Awake", "A.OnEnable", "|frame", "A.Start", "A.Update", "A.LateUpdate"}},
      {"added to an inactive object, awakened on activation",
       [](PlayerLoop&) {
         auto& go = GameObject::Create("go");
         // The object must be inactive before the component is added, or Awake would run inside
         // AddComponent and land ahead of the marker.
         go.SetActive(false);
         go.AddComponent<Probe>("A");
         Mark("activate");
         go.SetActive(true);
       },
       {"|activate", "A.Awake", "A.OnEnable"}},
      {"disabled before its first frame: Start waits for the next enable",
       [](PlayerLoop& loop) {
         auto& p = GameObject::Create("go").AddComponent<Probe>("A");
         // Start has not run yet, so the next frame logs nothing. Enabling later gives OnEnable at
         // once, but Start still waits for the frame after that and comes right before the first
         // Update.
         p.SetEnabled(false);
         Mark("frame");
         loop.RunFrame(0.01);
         Mark("enable");
         p.SetEnabled(true);
         Mark("frame");
         loop.RunFrame(0.01);
       },
       {"A.Awake", "A.OnEnable", "A.OnDisable", "|frame", "|enable", "A.OnEnable", "|frame", "A.Start", "A.Update",
        "A.LateUpdate"}},
      {"parent deactivation reaches the child, Awake stays once",
       [](PlayerLoop&) {
         auto& parent = GameObject::Create("parent");
         parent.AddComponent<Probe>("P");
         auto& child = GameObject::Create("child");
         child.transform()->SetParent(parent.transform());
         child.AddComponent<Probe>("C");
         Mark("off");
         // One call on the parent reaches both probes, parent first, in both directions. The
         // second activation repeats OnEnable but not Awake.
         parent.SetActive(false);
         Mark("on");
         parent.SetActive(true);
       },
       {"P.Awake", "P.OnEnable", "C.Awake", "C.OnEnable", "|off", "P.OnDisable", "C.OnDisable", "|on", "P.OnEnable",
        "C.OnEnable"}},
      {"Destroy in Update takes effect at the end of the frame",
       [](PlayerLoop& loop) {
         auto& p = GameObject::Create("go").AddComponent<Probe>("A");
         // The object stays in use for the rest of this frame, so A.LateUpdate is still logged
         // before OnDisable and OnDestroy. The second frame adds nothing after its marker.
         p.onUpdate = [](Probe& self) { Object::Destroy(self.gameObject()); };
         loop.RunFrame(0.01);
         Mark("frame");
         loop.RunFrame(0.01);
       },
       {"A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.LateUpdate", "A.OnDisable", "A.OnDestroy", "|frame"}},
      {"DestroyImmediate acts at once",
       [](PlayerLoop&) {
         auto& p = GameObject::Create("go").AddComponent<Probe>("A");
         Mark("destroy");
         Object::DestroyImmediate(&p);
       },
       {"A.Awake", "A.OnEnable", "|destroy", "A.OnDisable", "A.OnDestroy"}},
      {"a disabled component gets OnDestroy without OnDisable",
       [](PlayerLoop&) {
         auto& p = GameObject::Create("go").AddComponent<Probe>("A");
         // OnDisable is spent here, so the later destruction must not send it again.
         p.SetEnabled(false);
         Mark("destroy");
         Object::DestroyImmediate(p.gameObject());
       },
       {"A.Awake", "A.OnEnable", "A.OnDisable", "|destroy", "A.OnDestroy"}},
      {"an object never active gets no callbacks at all",
       [](PlayerLoop& loop) {
         auto& go = GameObject::Create("go");
         go.SetActive(false);
         go.AddComponent<Probe>("A");
         // A component that was never awakened gets no OnDestroy either, hence the empty list.
         Object::Destroy(&go);
         loop.RunFrame(0.01);
       },
       {}},
      {"a component added during Update starts in the next frame",
       [](PlayerLoop& loop) {
         auto& p = GameObject::Create("go").AddComponent<Probe>("A");
         p.onUpdate = [](Probe& self) {
           // The counter already reads 1 when the hook runs in the first frame, and the test on it
           // keeps the second frame from adding another B. B wakes in the middle of A's Update,
           // yet gets no Start, Update or LateUpdate in that frame. In the next one B.Start
           // precedes A.Update: pending starts run before the updates.
           if (self.updates == 1) self.gameObject()->AddComponent<Probe>("B");
         };
         loop.RunFrame(0.01);
         Mark("frame");
         loop.RunFrame(0.01);
       },
       {"A.Awake", "A.OnEnable", "A.Start", "A.Update", "B.Awake", "B.OnEnable", "A.LateUpdate", "|frame", "B.Start",
        "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerLoop::ResetEngine();
    // Clearing comes after the reset, so entries logged while the previous case is torn down
    // cannot leak into this one.
    Events().clear();
    c.steps(loop);
    EXPECT_EQ(TakeEvents(), c.expected);
  }
}

TEST_F(LifecycleTest, WalkSurvivesDestroyAndDisableOfLaterComponents) {
  auto& go = GameObject::Create("go");
  auto& a = go.AddComponent<Probe>("A");
  auto& b = go.AddComponent<Probe>("B");
  auto& c = go.AddComponent<Probe>("C");
  // This frame gets the Start calls out of the way, so the log checked below holds just the second
  // frame.
  loop.RunFrame(0.01);
  TakeEvents();
  Handle<Probe> hb = &b;
  a.onUpdate = [&](Probe&) {
    // B and C both come after A in the walk now running. B must be skipped although it was there
    // when the walk began, and C although it still exists; neither shows up in Update or
    // LateUpdate.
    Object::DestroyImmediate(hb.Get());
    c.SetEnabled(false);
  };
  loop.RunFrame(0.01);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"A.Update", "B.OnDisable", "B.OnDestroy", "C.OnDisable",
                                                    "A.LateUpdate"}));
  EXPECT_TRUE(hb.IsNull());
  // A and C are left: a disabled component still counts as part of its object.
  EXPECT_EQ(go.GetComponents<Probe>().size(), 2u);
}

TEST_F(LifecycleTest, DestroyingAnObjectFromItsOwnCallbacksIsSafe) {
  // Under the sanitizers this shows that the dying object's memory outlives its running callback.
  auto& p = GameObject::Create("go").AddComponent<Probe>("A");
  p.onUpdate = [](Probe& self) {
    Object::DestroyImmediate(self.gameObject());
    self.updates += 100;  // still valid memory until the end of the frame
  };
  p.onDestroy = [](Probe& self) { Object::DestroyImmediate(self.gameObject()); };  // re-entry is a no-op
  loop.RunFrame(0.01);
  // OnDisable and OnDestroy run nested inside A's Update, and no LateUpdate follows in the same
  // frame. The single OnDestroy shows that the nested destroy request does not send it twice.
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.OnDisable",
                                                    "A.OnDestroy"}));
  loop.RunFrame(0.01);
  EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(LifecycleTest, HandlesOfDestroyedObjectsReadNull) {
  auto& parent = GameObject::Create("parent");
  auto& child = GameObject::Create("child");
  child.transform()->SetParent(parent.transform());
  auto& probe = child.AddComponent<Probe>("C");
  Handle<GameObject> hp = &parent, hc = &child;
  Handle<Probe> hprobe = &probe;
  // The same id can be read through a base type: the handle gives back the probe's own address.
  Handle<Component> asComponent = Handle<Component>::FromId(probe.GetInstanceID());
  EXPECT_EQ(asComponent.Get(), &probe);
  EXPECT_TRUE(Handle<GameObject>::FromId(probe.GetInstanceID()).IsNull());  // wrong type reads null

  // The request names just the parent; the child and its probe go with it, as the handles below
  // show.
  Object::Destroy(&parent);
  EXPECT_FALSE(hp.IsNull()) << "Destroy waits for the end of the frame";
  loop.RunFrame(0.01);
  EXPECT_TRUE(hp.IsNull());
  EXPECT_TRUE(hc.IsNull());
  EXPECT_TRUE(hprobe.IsNull());
  EXPECT_TRUE(asComponent.IsNull());

  // A handle keeps its id after the object is gone, so it can still be compared with that of a new
  // object.
  InstanceId last = hprobe.id();
  auto& fresh = GameObject::Create("fresh");
  EXPECT_GT(fresh.GetInstanceID(), last) << "ids are never reused";
}

TEST_F(LifecycleTest, DelayedDestroyCountsScaledTime) {
  auto& go = GameObject::Create("go");
  Handle<GameObject> h = &go;
  Object::Destroy(&go, 0.5f);
  // Three frames of 0.125 make 0.375, short of the 0.5 delay; the fourth reaches it. Both numbers
  // are exact in binary, so the sum meets the limit without rounding.
  for (int i = 0; i < 3; ++i) loop.RunFrame(0.125);
  EXPECT_FALSE(h.IsNull());
  loop.RunFrame(0.125);
  EXPECT_TRUE(h.IsNull());
}

TEST_F(LifecycleTest, TransformCannotBeDestroyedAlone) {
  auto& go = GameObject::Create("go");
  Object::DestroyImmediate(go.transform());
  EXPECT_NE(go.transform(), nullptr);
  // The pointer alone would prove little, as a destroyed object's memory can outlast the call, so
  // the destroyed flag is checked too.
  EXPECT_FALSE(go.transform()->IsDestroyed());
  EXPECT_EQ(CountLogs(LogType::Error), 1);
}

TEST_F(LifecycleTest, ExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
  auto& go = GameObject::Create("go");
  auto& a = go.AddComponent<Probe>("A");
  go.AddComponent<Probe>("B");
  // The hook throws in both frames, so two exceptions are logged. Neither B's Update nor A's own
  // LateUpdate may be lost to it.
  a.onUpdate = [](Probe&) { throw std::runtime_error("boom"); };
  a.onAwake = nullptr;
  loop.RunFrame(0.01);
  loop.RunFrame(0.01);
  auto ev = TakeEvents();
  EXPECT_EQ(std::count(ev.begin(), ev.end(), "B.Update"), 2);
  EXPECT_EQ(std::count(ev.begin(), ev.end(), "A.LateUpdate"), 2);
  EXPECT_EQ(CountLogs(LogType::Exception), 2);
  bool mentions = false;
  for (auto& e : logs) mentions |= e.type == LogType::Exception && e.message.find("boom") != std::string::npos;
  EXPECT_TRUE(mentions);
}

TEST_F(LifecycleTest, ApplicationEventsReachActiveEnabledBehaviours) {
  auto& a = GameObject::Create("a").AddComponent<Probe>("A");
  auto& b = GameObject::Create("b").AddComponent<Probe>("B");
  // B stays disabled throughout, so its absence from the expected list is part of the check.
  b.SetEnabled(false);
  (void)a;
  TakeEvents();
  Application::SetPause(true);
  Application::SetPause(true);  // no change, no event
  Application::SetFocus(false);
  Application::Quit();
  // As with the pause, repeating the request sends no second event.
  Application::Quit();
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"A.Pause(1)", "A.Focus(0)", "A.Quit"}));
  EXPECT_EQ(loop.Run(0, false), 0) << "a quit request stops the real-clock loop";
}

}  // namespace
