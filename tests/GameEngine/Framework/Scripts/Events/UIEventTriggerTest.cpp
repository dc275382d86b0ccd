// The UI trigger driven by the event system under a scripted pointer: pass modes as a table, the
// dead-lock guard, failing callbacks, touchLock and Get.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GameEngine/Framework/Scripts/Events/UIEventTrigger.h"
#include "Platform/Input/ScriptedPointer.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/RectTransform.h"
#include "tests/Support/Surface/SurfaceFixture.h"

namespace {

using namespace Engine;
using namespace Engine::EventSystems;
using Lumeko::Framework::Events::UIEventTrigger;

// Points at the running fixture's hostLog, because components are created by AddComponent and get
// no reference to the fixture. SetUp sets it and TearDown clears it; ClickRecorder uses it without
// a check, so it may only be clicked in between.
std::vector<std::string>* gLog = nullptr;

// Stands in for a UI button: records the clicks it receives.
class ClickRecorder : public Behaviour, public IPointerClickHandler {
 public:
  void OnPointerClick(PointerEventData&) override { gLog->push_back(name() + ":click"); }
};

// Fixture with an event system and a canvas, and two logs: script callbacks in the Lua table T,
// host handlers in hostLog. Tests stack images at the screen centre, click there and compare both
// logs.
class Trigger : public Lumeko::Testing::SurfaceFixture {
 public:
  // Public forwarder, needed because the case lambdas reach the fixture through a Trigger&.
  void Frames(int n) { EngineFixture::Frames(n); }
  // Object the select case hands to the event system; it has to be set before the cases run.
  GameObject* target = nullptr;

 protected:
  void SetUp() override {
    SurfaceFixture::SetUp();
    gLog = &hostLog;
    SetGlobal("T", Load("trigger")[0]);
    // Pointer, selection and submit events all go out through this object, so it must exist before
    // a test moves the pointer.
    GameObject::Create("EventSystem").AddComponent<EventSystem>();
    canvas = &GameObject::Create<RectTransform>("Canvas");
    canvas->AddComponent<Canvas>();
    // The raycaster is what lets the pointer find images on this canvas. An object outside the
    // canvas has to be called directly, as the root test does.
    canvas->AddComponent<GraphicRaycaster>();
  }
  void TearDown() override {
    // hostLog goes away with the fixture, so the global must not outlast it.
    gLog = nullptr;
    SurfaceFixture::TearDown();
  }
public:
  // A 100 x 100 image at the screen centre; later ones (and children) lie on top.
  GameObject& Image(const std::string& name, GameObject* parent = nullptr) {
    GameObject& go = GameObject::Create<RectTransform>(name);
    // Passing false keeps the local placement, so an image stays centred on its parent rather than
    // holding its old world position.
    go.transform()->SetParent((parent ? parent : canvas)->transform(), false);
    go.AddComponent<UI::Image>();
    return go;
  }
  // The mode is pasted into Lua source as a quoted string, so it has to be a name the script
  // knows, such as "Point" or "Hierarchy".
  void MakeTrigger(GameObject& go, const std::string& mode) {
    SetGlobal("target", &go);
    env->DoString("T.trigger(target, '" + mode + "')");
  }

 protected:
  void Click() {
    // {960, 540} is the centre, where every image lies unless a test moves it. The callback runs a
    // frame so that the event system sees the pointer states as they change.
    ScriptedPointer::Click({960, 540}, [this] { Frames(1); });
  }
  // Script callbacks and host handlers in the order they ran.
  std::string Taken() {
    // Both logs are emptied, so a call reports what ran since the previous one. The result reads
    // "script|host", as in "top:click|button:click"; the order between the two sides is not kept.
    std::string script = Eval("T.take()").As<std::string>();
    std::string host;
    for (auto& s : hostLog) host += (host.empty() ? "" : ",") + s;
    hostLog.clear();
    return script + "|" + host;
  }
  GameObject* canvas = nullptr;
  std::vector<std::string> hostLog;
};

TEST_F(Trigger, PassModes) {
  struct Layer {
    const char* name;
    const char* mode;  // nullptr: a plain image; "button": an image with a click handler
  };
  struct Case {
    const char* what;
    // Creation order is stacking order, so the last entry is hit first.
    std::vector<Layer> bottomToTop;
    const char* expectClicks;  // script callbacks | host handlers
    bool warns;  // once per event kind passed (enter, down, up, click, ...)
  };
  // "Point" looks for a handler under the pointer and would find another point trigger that passes
  // straight back. The guard skips that trigger with a warning, so "upper" reaches the button and
  // "lower" logs no click. With one-by-one above point, the point trigger still gets its click but
  // the button below does not.
  const Case cases[] = {
      {"point over a button passes to it", {{"button", "button"}, {"top", "Point"}}, "top:click|button:click", false},
      {"stacked point triggers skip each other",
       {{"button", "button"}, {"lower", "Point"}, {"upper", "Point"}},
       "upper:click|button:click", true},
      {"one by one skips plain images and reaches the next trigger",
       {{"second", "None"}, {"image", nullptr}, {"first", "PointOneByOne"}},
       "first:click,second:click|", false},
      {"one by one chains down through triggers",
       {{"third", "None"}, {"second", "PointOneByOne"}, {"first", "PointOneByOne"}},
       "first:click,second:click,third:click|", false},
      {"none passes nothing", {{"button", "button"}, {"top", "None"}}, "top:click|", false},
      {"one by one above point does not loop",
       {{"button", "button"}, {"point", "Point"}, {"oneByOne", "PointOneByOne"}},
       "oneByOne:click,point:click|", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<GameObject*> made;
    for (const Layer& l : c.bottomToTop) {
      GameObject& go = Image(l.name);
      made.push_back(&go);
      // A plain image gets no handler but still lies under the pointer, so it is something a pass
      // has to get across.
      if (!l.mode) continue;
      if (std::string(l.mode) == "button") go.AddComponent<ClickRecorder>();
      else MakeTrigger(go, l.mode);
    }
    // Warnings are judged per case, so those of the case before must go.
    ClearLog();
    Click();
    std::string got = Taken();
    // Only the clicks matter here; downs and ups follow the same passes.
    std::string clicks;
    std::string part;
    // Keeps only the clicks: "top:down,top:up,top:click|button:click" becomes
    // "top:click|button:click". The added comma closes the last entry, which would otherwise stay
    // in part and be lost.
    for (char ch : got + ",") {
      if (ch == ',' || ch == '|') {
        // A comma goes only between clicks on the same side, so none is written at the start or
        // right after the bar.
        if (part.find(":click") != std::string::npos) clicks += (clicks.empty() || clicks.back() == '|' ? "" : ",") + part;
        // The bar is copied even when a side has no clicks, which gives "top:click|" for a pass
        // that reaches no host handler.
        if (ch == '|') clicks += "|";
        part.clear();
      } else {
        part += ch;
      }
    }
    EXPECT_EQ(clicks, c.expectClicks);
    // Only presence is compared, because the number of warnings depends on how many event kinds
    // were passed.
    EXPECT_EQ(CountLog(LogType::Warning, UIEventTrigger::kDeadlockWarning) > 0, c.warns);
    for (GameObject* go : made) Object::Destroy(go);
    // Applies the deferred destruction, so the next case finds only its own layers at the centre.
    // Taken then drops what the removal logged.
    Frames(1);
    Taken();
  }
}

TEST_F(Trigger, EveryKindReachesItsScriptCallback) {
  struct Case {
    const char* what;
    std::function<void(Trigger&)> act;
    const char* expect;
  };
  // Looked up when a case runs rather than when the table is built.
  auto es = [] { return EventSystem::current(); };
  // The rows share one object and run in order, each starting from the pointer and selection the
  // row before left. "leave" needs the hover, "release" the press, and move, submit, cancel and
  // deselect need the selection made by "select". Moving or removing a row changes what later rows
  // log. "onMove=1" carries the number of the direction Up.
  const Case cases[] = {
      {"hover", [](Trigger& t) { ScriptedPointer::MoveTo({960, 540}); t.Frames(1); }, "onEnter"},
      {"leave", [](Trigger& t) { ScriptedPointer::MoveTo({5, 5}); t.Frames(1); }, "onExit"},
      {"press", [](Trigger& t) { ScriptedPointer::MoveTo({960, 540}); ScriptedPointer::Press(); t.Frames(1); },
       "onEnter,onDown,onInitializePotentialDrag"},
      {"release", [](Trigger& t) { ScriptedPointer::Release(); t.Frames(1); }, "onUp,onClick"},
      {"drag", [](Trigger& t) {
         ScriptedPointer::Press();
         t.Frames(1);
         // The 100-pixel image spans 910 to 1010, so a move of 30 pixels starts a drag yet stays
         // on it, and the release still counts as a click.
         ScriptedPointer::MoveTo({990, 540});
         t.Frames(1);
         ScriptedPointer::Release();
         t.Frames(1);
       }, "onDown,onInitializePotentialDrag,onBeginDrag,onDrag,onUp,onClick,onEndDrag"},  // it stayed over itself
      {"drop from another object", [](Trigger& t) {
         GameObject& source = t.Image("source");
         // Centred at 960 + 300 = 1260, the source spans 1210 to 1310 and does not touch the
         // target, so going there takes the pointer off the target.
         static_cast<RectTransform*>(source.transform())->SetAnchoredPosition({300, 0});
         // The source needs a trigger of its own so that its down and up appear in the log beside
         // the target's events.
         t.MakeTrigger(source, "None");
         ScriptedPointer::MoveTo({1260, 540});
         t.Frames(1);
         ScriptedPointer::Press();
         t.Frames(1);
         ScriptedPointer::MoveTo({960, 540});
         t.Frames(1);
         ScriptedPointer::Release();
         t.Frames(1);
       }, "onExit,source:down,onEnter,source:up,onDrop"},  // up goes to the pressed object, drop under the pointer
      {"scroll", [](Trigger& t) { ScriptedPointer::Scroll({0, 1}); t.Frames(1); }, "onScroll"},
      {"select", [&](Trigger& t) { es()->SetSelectedGameObject(t.target); t.Frames(1); }, "onSelect,onUpdateSelected"},
      {"move", [&](Trigger&) { es()->SendMove(MoveDirection::Up); }, "onMove=1"},
      {"submit", [&](Trigger&) { es()->SendSubmit(); }, "onSubmit"},
      {"cancel", [&](Trigger&) { es()->SendCancel(); }, "onCancel"},
      {"deselect", [&](Trigger&) { es()->SetSelectedGameObject(nullptr); }, "onDeselect"},
  };
  target = &Image("all");
  SetGlobal("target", target);
  env->DoString("T.everyKind(target)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.act(*this);
    // No host handler is involved, so the part after the bar is empty in every row.
    EXPECT_EQ(Taken(), std::string(c.expect) + "|");
  }
}

TEST_F(Trigger, SkippedPointTriggerIsNamedInTheWarning) {
  Image("button").AddComponent<ClickRecorder>();
  MakeTrigger(Image("lower"), "Point");
  MakeTrigger(Image("upper"), "Point");
  Click();
  // The message ends with the name of the skipped object. It may come once per event kind, so only
  // its presence is checked.
  EXPECT_GT(CountLog(LogType::Warning, std::string(UIEventTrigger::kDeadlockWarning) + "lower"), 0u);
  EXPECT_EQ(CountLog(LogType::Warning, std::string(UIEventTrigger::kDeadlockWarning) + "button"), 0u);
}

TEST_F(Trigger, HierarchyPassesToTheNearestHandlerAbove) {
  GameObject& parent = Image("parent");
  parent.AddComponent<ClickRecorder>();
  // A bare link between child and parent, which makes the pass search further than the direct
  // parent.
  GameObject& middle = GameObject::Create<RectTransform>("middle");  // no handler: skipped
  middle.transform()->SetParent(parent.transform(), false);
  GameObject& child = Image("child", &middle);
  MakeTrigger(child, "Hierarchy");
  Click();
  std::string got = Taken();
  // Searched rather than compared whole, because the script log also holds the child's down and
  // up. The bar after the click shows that no script callback followed it.
  EXPECT_NE(got.find("child:click|"), std::string::npos) << got;
  EXPECT_NE(got.find("parent:click"), std::string::npos) << got;
}

TEST_F(Trigger, HierarchyOnARootPassesNothing) {
  GameObject& root = GameObject::Create<RectTransform>("root");
  root.AddComponent<ClickRecorder>();
  MakeTrigger(root, "Hierarchy");
  SetGlobal("target", &root);
  // The root is not under the canvas, so no pointer can hit it; the handler is called with event
  // data made by hand. The ClickRecorder on the root itself stays silent, which shows that the
  // search begins above the trigger's own object.
  env->DoString(R"(
    local data = CS.Engine.EventSystems.PointerEventData(CS.Engine.EventSystems.EventSystem.current)
    CS.Lumeko.Framework.Events.UIEventTrigger.Get(target):OnPointerClick(data)
  )");
  EXPECT_EQ(Taken(), "root:click|");
}

TEST_F(Trigger, HierarchyChildUnderPointParentDoesNotLoop) {
  GameObject& parent = Image("parent");
  // The child passes up to this parent, whose own pass looks under the pointer and finds the child
  // on top again. The guard skips the child there and names it in the warning, so each is clicked
  // once.
  MakeTrigger(parent, "Point");
  MakeTrigger(Image("child", &parent), "Hierarchy");
  Click();
  std::string got = Taken();
  EXPECT_NE(got.find("child:click,parent:click|"), std::string::npos) << got;
  EXPECT_GT(CountLog(LogType::Warning, std::string(UIEventTrigger::kDeadlockWarning) + "child"), 0u);
}

TEST_F(Trigger, FailingCallbackEndsThePass) {
  Image("button").AddComponent<ClickRecorder>();
  SetGlobal("target", &Image("top"));
  env->DoString("T.failing(target, 'Point')");
  Click();
  // Both sides are empty: the failing callback logs nothing, and the button below gets no click
  // because the error comes before the pass.
  EXPECT_EQ(Taken(), "|");
  EXPECT_EQ(CountLog(LogType::Exception, "click callback broke on top"), 1u);
}

TEST_F(Trigger, TouchLockFollowsPressAndRelease) {
  GameObject& go = Image("touch");
  MakeTrigger(go, "None");
  auto* t = go.GetComponent<UIEventTrigger>();
  // Script and host now work on the same component, so a field written on one side must be visible
  // on the other.
  SetGlobal("trig", t);
  ScriptedPointer::MoveTo({960, 540});
  ScriptedPointer::Press();
  Frames(1);
  EXPECT_TRUE(t->touchLock);
  EXPECT_TRUE(Eval("trig.touchLock").As<bool>());
  ScriptedPointer::Release();
  Frames(1);
  EXPECT_FALSE(t->touchLock);
  // Two presses without a release: both reach onDown, as nothing sets isOnTouch.
  env->DoString(R"(
    local data = CS.Engine.EventSystems.PointerEventData(CS.Engine.EventSystems.EventSystem.current)
    trig:OnPointerDown(data)
    trig:OnPointerDown(data)
  )");
  EXPECT_EQ(Taken(), "touch:down,touch:up,touch:click,touch:down,touch:down|");
  // The two hand-made presses had no release, so the lock is still on, until the script clears it
  // below.
  EXPECT_TRUE(Eval("trig.touchLock").As<bool>());
  env->DoString("trig.touchLock = false");
  EXPECT_FALSE(t->touchLock);
}

TEST_F(Trigger, GetAddsOnceAndIsNilForDestroyedObjects) {
  GameObject& go = GameObject::Create("plain");
  SetGlobal("target", &go);
  // Two calls must give the same component; the count below confirms that the second call added
  // none.
  EXPECT_TRUE(Eval("CS.Lumeko.Framework.Events.UIEventTrigger.Get(target) == "
                   "CS.Lumeko.Framework.Events.UIEventTrigger.Get(target)").As<bool>());
  EXPECT_EQ(go.GetComponents<UIEventTrigger>().size(), 1u);
  // Both extension forms, one on the game object and one on its transform, lead to the same
  // trigger as Get.
  EXPECT_TRUE(Eval("target:OnEventTrigger2d() == target.transform:OnUIEventTrigger()").As<bool>());
  EXPECT_EQ(UIEventTrigger::Get(nullptr), nullptr);
  // Destroys at once rather than at the end of the frame, so "target" in Lua already refers to a
  // dead object on the next line.
  Object::DestroyImmediate(&go);
  EXPECT_TRUE(Eval("CS.Lumeko.Framework.Events.UIEventTrigger.Get(target) == nil").As<bool>());
}

}  // namespace
