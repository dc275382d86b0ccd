// The touch input module against real ray casts: receivers on 2D boxes seen through an orthographic
// camera (one world unit is 10 pixels on a 200x100 screen), fingers and the mouse from the scripted
// pointer, and the cases of who gets a touch.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "GameEngine/Framework/Scripts/App/SceneManager.h"
#include "GameEngine/Modules/Internal/Touch/LumekoInputModule.h"
#include "GameEngine/Modules/Internal/Touch/TouchEvent.h"
#include "GameEngine/Modules/Internal/Touch/TouchMerge.h"
#include "Platform/Core/Application.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Screen.h"
#include "Platform/Core/Transform.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Input/Collider2D.h"
#include "Platform/Input/Input.h"
#include "Platform/Input/ScriptedPointer.h"
#include "Platform/UI/EventSystem.h"
#include "tests/Support/Frames/EngineFixture.h"

using namespace Engine;
using namespace Lumeko::Modules::Touch;

namespace {

// Fixture that turns touches into text. Receivers add each callback to calls, a test scripts a
// finger or the mouse, plays a frame so the module handles it, and compares what Calls returns.
class TouchTest : public Lumeko::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // Input state is static, so fingers left down by an earlier test are cleared before this one
    // begins.
    Input::Reset();
    Screen::SetResolution(200, 100);
    GameObject& cam = GameObject::Create("Main Camera");
    cam.SetTag("MainCamera");
    // An orthographic size is half the height: 5 gives 10 units over 100 pixels, hence 10 pixels a
    // unit, and the 200 pixels of width show x from -10 to 10.
    cam.AddComponent<Camera>().orthographicSize = 5;
    cam.transform()->SetPosition({0, 0, -10});
    cam.AddComponent<EventSystems::Physics2DRaycaster>();
    GameObject& es = GameObject::Create("EventSystem");
    es.AddComponent<EventSystems::EventSystem>();
    module = &es.AddComponent<LumekoInputModule>();
    // One frame lets the event system and the module start before the first touch arrives.
    Frames(1);
  }
  void TearDown() override {
    Input::Reset();
    // This event is static and outlives the module that listens to it; a listener left in it would
    // be called for a module that is gone.
    Lumeko::Framework::App::SceneManager::onExitTransitionStart.Clear();
    EngineFixture::TearDown();
  }
  // A receiver on a 2x2 box at world (x, y), depth z (nearer the camera is more negative z).
  TouchEvent& Receiver(const std::string& name, float x, float y, float z = 0, int result = 1, bool awake = true) {
    GameObject& go = GameObject::Create(name);
    go.transform()->SetPosition({x, y, z});
    go.AddComponent<BoxCollider2D>().size = {2, 2};
    // The second argument is the reverse of awake: true binds the receiver asleep.
    TouchEvent* t = TouchManager::BindTouch(&go, !awake);
    // The callbacks outlive this call, so they hold their own copy of the name and of the result.
    std::string n = name;
    t->callbackBegan.Add(TouchEvent::TouchCallback([this, n, result](Vector2, int id) {
      calls.push_back(n + ":began" + std::to_string(id));
      return result;
    }));
    t->callbackMoved.Add(TouchEvent::TouchCallback([this, n](Vector2, int id) {
      calls.push_back(n + ":moved" + std::to_string(id));
      return 0;
    }));
    // The x position is cut to a whole number, so an end at world x 0.5 is written as "@105".
    t->callbackEnded.Add(TouchEvent::TouchCallback([this, n](Vector2 p, int id) {
      calls.push_back(n + ":ended" + std::to_string(id) + "@" + std::to_string(static_cast<int>(p.x)));
      return 0;
    }));
    return *t;
  }
  // World (x, y) to screen pixels.
  static Vector2 At(float x, float y) { return {100 + x * 10, 50 + y * 10}; }
  // Reading also empties the record, so each call returns what happened since the one before. A
  // bare Calls() is used to throw away what a test doesn't check.
  std::string Calls() {
    std::string out;
    for (auto& c : calls) out += (out.empty() ? "" : ",") + c;
    calls.clear();
    return out;
  }
  LumekoInputModule* module = nullptr;
  std::vector<std::string> calls;
};

TEST_F(TouchTest, WhoGetsTheBegan) {
  struct Case {
    const char* name;
    bool frontAwake;
    bool frontHasBegan;
    int frontResult;
    const char* expect;
  } cases[] = {
      {"an asleep receiver neither receives nor blocks", false, true, 1, "back:began0"},
      {"swallowing front receiver blocks the one behind", true, true, 1, "front:began0"},
      {"result 3 passes the touch on behind", true, true, 3, "front:began0,back:began0"},
      {"no began handler: default flags still swallow", true, false, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The engine is reset and SetUp run again for each case, which also points module at the new
    // input module.
    PlayerLoop::ResetEngine();
    SetUp();
    // With the camera at z -10, "back" is 15 units away and "front" 5. The front one is made
    // second, so creation order can't be what puts it first.
    TouchEvent& back = Receiver("back", 0, 0, 5);
    TouchEvent& front = Receiver("front", 0, 0, -5, c.frontResult, c.frontAwake);
    // With no began handler there is no result to change the flags, so the touch is taken silently
    // and "back" hears nothing.
    if (!c.frontHasBegan) front.SetBeganCallback(nullptr);
    (void)back;
    ScriptedPointer::TouchDown(0, At(0, 0));
    Frames(1);
    EXPECT_EQ(Calls(), c.expect);
    ScriptedPointer::TouchUp(0, At(0, 0));
    Frames(1);
    Calls();
  }
}

TEST_F(TouchTest, BeganResultsSetTheFlags) {
  // 1 sets both flags, 2 clears both, 3 keeps only passing and 4 only swallowing. The values -1
  // and 7 act like 1.
  struct Case {
    int result;
    bool pass, swallow;
  } cases[] = {{1, true, true}, {2, false, false}, {3, true, false}, {4, false, true}, {-1, true, true}, {7, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    TouchEvent& t = Receiver("r", 0, 0, 0, c.result);
    // Both flags start as the opposite of what is expected, so a result that left one untouched
    // would be noticed.
    t.isPassEvent = !c.pass;
    t.isSwallowTouch = !c.swallow;
    t.OnTouchBegan({0, 0}, 0);
    EXPECT_EQ(t.isPassEvent, c.pass);
    EXPECT_EQ(t.isSwallowTouch, c.swallow);
    Object::DestroyImmediate(t.gameObject());
  }
  Calls();
  // 0 keeps what an earlier began set: deaf to moved and ended after a 2.
  TouchEvent& t = Receiver("deaf", 0, 0, 0, 2);
  ScriptedPointer::TouchDown(0, At(0, 0));
  Frames(1);
  // The new handler returns 0 and records nothing. The pass flag cleared by the earlier 2
  // therefore still stands, and the second touch's move and end are held back.
  t.SetBeganCallback(TouchEvent::TouchCallback([](Vector2, int) { return 0; }));
  ScriptedPointer::TouchUp(0, At(0, 0));
  Frames(1);
  ScriptedPointer::TouchDown(0, At(0, 0));
  Frames(1);
  ScriptedPointer::TouchMove(0, At(0.5f, 0));
  Frames(1);
  ScriptedPointer::TouchUp(0, At(0.5f, 0));
  Frames(1);
  EXPECT_EQ(Calls(), "deaf:began0") << "only the first began was recorded; moved and ended stayed silent";
}

TEST_F(TouchTest, FingersAboveTheLimitStopThePass) {
  Receiver("a", 0, 0);
  ScriptedPointer::TouchDown(0, At(0, 0));
  Frames(1);
  EXPECT_EQ(Calls(), "a:began0");
  // The platform lists finger 1 first: the pass stops there, and finger 0, unseen, counts as lifted.
  std::vector<Touch> touches(2);
  // The list is handed over directly because the order of the fingers matters here. Finger 0 is
  // reported at x 130, but the pass stops before reading it, so its end carries the stored 100.
  touches[0].fingerId = 1;
  touches[0].position = At(0, 0);
  touches[0].phase = TouchPhase::Began;
  touches[1].fingerId = 0;
  touches[1].position = At(3, 0);
  touches[1].phase = TouchPhase::Moved;
  Input::SetTouches(touches);
  Frames(1);
  EXPECT_EQ(Calls(), "a:ended0@100") << "ended at finger 0's stored position";
  EXPECT_FALSE(module->HasOpenList(0));
}

TEST_F(TouchTest, ANewBeganEndsTheOldListAtTheNewPosition) {
  Receiver("a", 0, 0);
  ScriptedPointer::TouchDown(0, At(0, 0));
  Frames(1);
  // The same finger begins again with no end in between. The old list is closed first, at the new
  // x of 105, and then a new one is opened.
  std::vector<Touch> again(1);
  again[0].fingerId = 0;
  again[0].position = At(0.5f, 0);
  again[0].phase = TouchPhase::Began;
  Input::SetTouches(again);
  Frames(1);
  EXPECT_EQ(Calls(), "a:began0,a:ended0@105,a:began0");
}

TEST_F(TouchTest, FocusLossAndTheExitTransitionEndEveryOpenTouchOnce) {
  Receiver("a", 0, 0);
  ScriptedPointer::TouchDown(0, At(0, 0));
  Frames(1);
  Application::SetFocus(false);
  // Two frames without focus must still give one end, not one a frame.
  Frames(2);
  EXPECT_EQ(Calls(), "a:began0,a:ended0@100");
  Application::SetFocus(true);
  ScriptedPointer::TouchUp(0, At(0, 0));
  Frames(1);
  // A fresh touch opens a new list for the transition to close.
  ScriptedPointer::TouchDown(0, At(0, 0));
  Frames(1);
  // The end is sent and the lock set by this call. The finger's own release and the next press
  // then give nothing.
  Lumeko::Framework::App::SceneManager::OnExitTransitionStart();
  EXPECT_TRUE(module->touchLock);
  ScriptedPointer::TouchUp(0, At(0, 0));
  Frames(1);
  ScriptedPointer::TouchDown(0, At(0, 0));
  Frames(1);
  EXPECT_EQ(Calls(), "a:began0,a:ended0@100") << "one ended, then silence";
}

TEST_F(TouchTest, FakeInputFromTheMouse) {
  // With touch support off, the module makes its touches from the mouse.
  Input::SetTouchSupported(false);
  Receiver("a", 0, 0);
  ScriptedPointer::MoveTo(At(0, 0));
  Frames(1);
  ScriptedPointer::MoveTo(At(1, 0));
  Frames(1);
  EXPECT_EQ(Calls(), "") << "moving with the button up gives nothing";
  // The box covers pixels 90 to 110, so this press at 110 lands on its very edge and still counts.
  ScriptedPointer::Press();
  Frames(1);
  ScriptedPointer::MoveTo(At(0.5f, 0));
  Frames(1);
  ScriptedPointer::Release();
  Frames(1);
  EXPECT_EQ(Calls(), "a:began0,a:moved0,a:ended0@105");
  // x 5 is pixel 150, outside the box, so the press finds no receiver and opens no list.
  ScriptedPointer::MoveTo(At(5, 0));
  ScriptedPointer::Press();
  ScriptedPointer::Release();
  Frames(2);
  EXPECT_EQ(Calls(), "") << "a release with no open list gives nothing";
}

TEST_F(TouchTest, ForcedEndsAndDestroyedReceivers) {
  // The result 3 lets the touch through to b, one unit further back. The third receiver, at pixel
  // 160, is not hit.
  TouchEvent& a = Receiver("a", 0, 0, 0, 3);
  TouchEvent& b = Receiver("b", 0, 0, 1);
  TouchEvent& outsider = Receiver("c", 6, 0);
  ScriptedPointer::TouchDown(0, At(0, 0));
  Frames(1);
  EXPECT_EQ(Calls(), "a:began0,b:began0");
  // The end is sent at the finger's position, 100, and not where this receiver stands.
  module->ForceEndTouch(&outsider, 0);
  EXPECT_EQ(Calls(), "c:ended0@100") << "a receiver outside the list still gets its ended";
  // Ending through the receiver itself also takes it out of the open list, which leaves b alone.
  a.ForceEndTouch(0);
  EXPECT_EQ(Calls(), "a:ended0@100");
  EXPECT_EQ(module->OpenList(0), std::vector<TouchEvent*>{&b});
  // b is destroyed while the list still holds it, so the release has to notice that before calling
  // it.
  Object::DestroyImmediate(b.gameObject());
  ScriptedPointer::TouchUp(0, At(0, 0));
  Frames(1);
  EXPECT_EQ(Calls(), "") << "a destroyed receiver is skipped";
}

TEST_F(TouchTest, AHandlerErrorEndsThatDispatchOnly) {
  // The result 3 puts both receivers in the list, with a first, so its failing end comes before
  // b's turn.
  TouchEvent& a = Receiver("a", 0, 0, 0, 3);
  Receiver("b", 0, 0, 1);
  a.SetEndedCallback(TouchEvent::TouchCallback([](Vector2, int) -> int { throw std::runtime_error("handler failed"); }));
  ScriptedPointer::TouchDown(0, At(0, 0));
  Frames(1);
  Calls();
  ScriptedPointer::TouchUp(0, At(0, 0));
  Frames(1);
  EXPECT_EQ(Calls(), "") << "b, later in the list, gets nothing for that phase";
  // The error is logged once and doesn't leave the frame.
  EXPECT_EQ(CountLog(LogType::Exception, "handler failed"), 1u);
  EXPECT_FALSE(module->HasOpenList(0)) << "the list was detached before the error";
  ScriptedPointer::TouchDown(0, At(0, 0));
  Frames(1);
  EXPECT_EQ(Calls(), "a:began0,b:began0") << "the next frame goes on";
}

TEST_F(TouchTest, TouchMergeUnitesCollidersIntoTheOwnBox) {
  GameObject& go = GameObject::Create("merged");
  go.transform()->SetPosition({1, 1, 0});
  auto& own = go.AddComponent<BoxCollider2D>();
  own.size = {2, 2};
  GameObject& child = GameObject::Create("part");
  child.transform()->SetParent(go.transform(), false);
  child.transform()->SetLocalPosition({4, 0, 0});
  // In the parent's space the own box covers x -1 to 1 and y -1 to 1, and this one x 3 to 5 and y
  // -2 to 2. Together that is x -1 to 5 and y -2 to 2: size (6, 4), centre (2, 0).
  child.AddComponent<BoxCollider2D>().size = {2, 4};
  go.AddComponent<TouchMerge>();
  Frames(1);
  ASSERT_EQ(go.GetComponents<BoxCollider2D>().size(), 1u);
  // The box that was there is resized in place, so references to it stay valid.
  EXPECT_EQ(go.GetComponent<BoxCollider2D>(), &own);
  EXPECT_EQ(child.GetComponent<BoxCollider2D>(), nullptr) << "the part's collider is gone";
  EXPECT_EQ(own.offset, Vector2(2, 0));
  EXPECT_EQ(own.size, Vector2(6, 4));
  // With no collider to unite, no box is made up; a single warning names the object.
  GameObject& bare = GameObject::Create("bare");
  bare.AddComponent<TouchMerge>();
  Frames(1);
  EXPECT_EQ(bare.GetComponent<BoxCollider2D>(), nullptr);
  EXPECT_EQ(CountLog(LogType::Warning, "TouchMerge on 'bare'"), 1u);
}

}  // namespace
