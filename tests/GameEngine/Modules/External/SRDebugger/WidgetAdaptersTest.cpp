// The console's controls over the UI widgets under the scripted pointer and the manual clock: the
// long-press and multi-tap buttons, the triggers on buttons switching the input module, and the touch
// adapters driven by real touches through LumekoInputModule's ray casts.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameEngine/Modules/External/SRDebugger/Runtime/InputModule/IMButton.h"
#include "GameEngine/Modules/External/SRDebugger/Runtime/InputModule/IMLongPressButton.h"
#include "GameEngine/Modules/External/SRDebugger/Runtime/InputModule/IMMultiTapButton.h"
#include "GameEngine/Modules/External/SRDebugger/Runtime/TouchEvent/TEButton.h"
#include "GameEngine/Modules/External/SRDebugger/Runtime/TouchEvent/TEInputField.h"
#include "GameEngine/Modules/External/SRDebugger/Runtime/TouchEvent/TELongPressButton.h"
#include "GameEngine/Modules/External/SRDebugger/Runtime/TouchEvent/TEMultiTapButton.h"
#include "GameEngine/Modules/External/SRDebugger/Runtime/TouchEvent/TEScrollBar.h"
#include "GameEngine/Modules/External/SRDebugger/Runtime/TouchEvent/TEScrollRect.h"
#include "GameEngine/Modules/External/SRDebugger/Runtime/TouchEvent/TEToggle.h"
#include "Platform/Core/Screen.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Font/Text.h"
#include "tests/Platform/UI/Widgets/WidgetFixture.h"

namespace Lumeko::Testing {
namespace {

using namespace Engine;
using DebugConsole::LongPressButton;
using DebugConsole::MultiTapButton;
using EventSystems::EventSystem;
using EventSystems::StandaloneInputModule;
using Modules::SRDebugger::IMInputMoudle;
using Modules::Touch::LumekoInputModule;
namespace SR = Modules::SRDebugger;

class WidgetAdaptersTest : public WidgetFixture {
 protected:
  GameObject& EventSystemObject() { return *EventSystem::current()->gameObject(); }
  // A 200 x 100 box at the screen's centre carrying widget W.
  template <class W>
  W& Widget(const std::string& name) {
    return Box(name, {}, {200, 100}).gameObject()->AddComponent<W>();
  }
  // Touch frames of finger 0 at the centre: down, `held` seconds, up.
  void Tap(double held = 0.1, Vector2 at = C()) {
    ScriptedPointer::TouchDown(0, at);
    Frames(1);
    ScriptedPointer::TouchMove(0, at);
    Frames(static_cast<int>(held * 60 + 0.5));
    ScriptedPointer::TouchUp(0, at);
    Frames(1);
  }
  // A mouse click at the centre held `held` seconds, under the standard module.
  void Click(double held = 0.1) {
    Run({{'p', C()}});
    for (int i = 0; i < static_cast<int>(held * 60 + 0.5); ++i) Run({{'m', C()}});
    Run({{'r', C()}});
  }
  void UseTouchModule() {
    EventSystemObject().AddComponent<LumekoInputModule>();
    Frames(1);
  }
};

// The long-press button on the manual clock: a hold of its duration is one long press and no click, a
// shorter one is a click.
TEST_F(WidgetAdaptersTest, TheLongPressButtonTellsAHoldFromAClick) {
  struct Case {
    double held;
    bool interactable;
    int clicks, longPresses;
    const char* why;
  } cases[] = {
      {0.1, true, 1, 0, "a short press clicks"},
      {0.85, true, 1, 0, "just under the duration still clicks"},
      {0.95, true, 0, 1, "past the duration: a long press, the click swallowed"},
      {3.0, true, 0, 1, "holding on raises it once"},
      {1.5, false, 0, 0, "not interactable: nothing"},
  };
  for (const auto& c : cases) {
    auto& b = Widget<LongPressButton>("long");
    b.SetInteractable(c.interactable);
    int clicks = 0, longs = 0;
    b.onClick.AddListener([&] { ++clicks; });
    b.onLongPress.AddListener([&] { ++longs; });
    Click(c.held);
    Click(0.1);  // the next short press is a click again
    EXPECT_EQ(clicks, c.clicks + (c.interactable ? 1 : 0)) << c.why;
    EXPECT_EQ(longs, c.longPresses) << c.why;
    Object::DestroyImmediate(b.gameObject());
  }
}

// The multi-tap button counts clicks within its reset time (0.5 s real time) and fires on the third.
TEST_F(WidgetAdaptersTest, TheMultiTapButtonFiresOnlyOnItsRequiredTaps) {
  struct Case {
    std::vector<double> pauses;  // seconds before each click (frames of 1/60 s)
    int fired;
    const char* why;
  } cases[] = {
      {{0, 0.1, 0.1}, 1, "three quick taps"},
      {{0, 0.1}, 0, "two are not enough"},
      {{0, 0.1, 0.7, 0.1}, 0, "a slow tap starts the count again"},
      {{0, 0.1, 0.7, 0.1, 0.1}, 1, "and three after it fire"},
      {{0, 0.1, 0.1, 0.1, 0.1, 0.1}, 2, "six quick taps fire twice"},
  };
  for (const auto& c : cases) {
    auto& b = Widget<MultiTapButton>("multi");
    int fired = 0;
    b.onClick.AddListener([&] { ++fired; });
    for (double pause : c.pauses) {
      Frames(static_cast<int>(pause * 60 + 0.5));
      Click(0.02);
    }
    EXPECT_EQ(fired, c.fired) << c.why;
    Object::DestroyImmediate(b.gameObject());
  }
}

// Each button trigger switches the module when its control fires, and only then.
TEST_F(WidgetAdaptersTest, ButtonTriggersSwitchTheModuleWhenTheirControlFires) {
  GameObject& es = EventSystemObject();
  es.AddComponent<StandaloneInputModule>();
  Frames(1);

  // A click on a button switches to the touch module.
  auto& button = Widget<UI::Button>("button");
  button.gameObject()->AddComponent<SR::IMButton>().ImInputMoudle = IMInputMoudle::LumekoInputModule;
  Frames(1);
  EXPECT_EQ(es.GetComponents<LumekoInputModule>().size(), 0u) << "nothing before the click";
  Click();
  Frames(1);
  EXPECT_EQ(es.GetComponents<StandaloneInputModule>().size(), 0u);
  ASSERT_EQ(es.GetComponents<LumekoInputModule>().size(), 1u);
  Object::DestroyImmediate(button.gameObject());

  // Under the touch module, the long-press button (through its adapter) switches back on a hold only.
  auto& longPress = Widget<LongPressButton>("long");
  longPress.gameObject()->AddComponent<SR::TELongPressButton>();
  longPress.gameObject()->AddComponent<SR::IMLongPressButton>().ImInputMoudle = IMInputMoudle::StandaloneInputModule;
  Frames(1);
  Tap(0.2);
  EXPECT_EQ(es.GetComponents<StandaloneInputModule>().size(), 0u) << "a short touch is no long press";
  Tap(1.0);
  Frames(1);
  EXPECT_EQ(es.GetComponents<LumekoInputModule>().size(), 0u);
  ASSERT_EQ(es.GetComponents<StandaloneInputModule>().size(), 1u);
  Object::DestroyImmediate(longPress.gameObject());

  // The multi-tap trigger switches after its taps, not before.
  auto& multi = Widget<MultiTapButton>("multi");
  multi.gameObject()->AddComponent<SR::IMMultiTapButton>().ImInputMoudle = IMInputMoudle::LumekoInputModule;
  Frames(1);
  Click(0.02);
  Click(0.02);
  Frames(1);
  EXPECT_EQ(es.GetComponents<LumekoInputModule>().size(), 0u) << "two taps";
  Click(0.02);
  Frames(1);
  EXPECT_EQ(es.GetComponents<LumekoInputModule>().size(), 1u);
  EXPECT_EQ(es.GetComponents<StandaloneInputModule>().size(), 0u);
}

TEST_F(WidgetAdaptersTest, ATriggerOutlivedByItsButtonOrWithoutOneDoesNothing) {
  GameObject& es = EventSystemObject();
  es.AddComponent<StandaloneInputModule>();
  auto& button = Widget<UI::Button>("button");
  auto& trigger = button.gameObject()->AddComponent<SR::IMButton>();
  GameObject& bare = GameObject::Create("bare");
  auto& lonely = bare.AddComponent<SR::IMButton>();
  Frames(1);
  EXPECT_EQ(lonely.target, nullptr);
  Object::DestroyImmediate(&trigger);
  button.onClick.Invoke();
  Frames(1);
  EXPECT_EQ(es.GetComponents<LumekoInputModule>().size(), 0u);
  EXPECT_EQ(es.GetComponents<StandaloneInputModule>().size(), 1u);
}

// Touches through the touch module reach each control through its adapter.
TEST_F(WidgetAdaptersTest, TouchesDriveTheControlsThroughTheirAdapters) {
  UseTouchModule();
  struct Case {
    const char* name;
    std::function<std::function<int()>(GameObject&)> make;  // builds the control; returns its count
    int taps, expected;
  };
  const std::vector<Case> cases = {
      {"toggle",
       [](GameObject& go) {
         auto& t = go.AddComponent<UI::Toggle>();
         go.AddComponent<SR::TEToggle>();
         auto changes = std::make_shared<int>(0);
         t.onValueChanged.AddListener([changes](bool) { ++*changes; });
         return std::function<int()>([&t, changes] { return (t.isOn() ? 100 : 0) + *changes; });
       },
       3, 103},
      {"multi-tap",
       [](GameObject& go) {
         auto& b = go.AddComponent<MultiTapButton>();
         go.AddComponent<SR::TEMultiTapButton>();
         auto n = std::make_shared<int>(0);
         b.onClick.AddListener([n] { ++*n; });
         return std::function<int()>([n] { return *n; });
       },
       4, 1},
      {"long-press tapped",
       [](GameObject& go) {
         auto& b = go.AddComponent<LongPressButton>();
         go.AddComponent<SR::TELongPressButton>();
         auto n = std::make_shared<int>(0);
         b.onClick.AddListener([n] { ++*n; });
         b.onLongPress.AddListener([n] { *n += 100; });
         return std::function<int()>([n] { return *n; });
       },
       2, 2},
      // A template that places a woken receiver: the button answers.
      {"button woken",
       [](GameObject& go) {
         auto& b = go.AddComponent<UI::Button>();
         go.AddComponent<SR::TEButton>();
         Modules::Touch::TouchManager::BindTouch(&go, false);
         auto n = std::make_shared<int>(0);
         b.onClick.AddListener([n] { ++*n; });
         return std::function<int()>([n] { return *n; });
       },
       2, 2},
      // Nobody wakes the receiver the button's adapter adds: it never fires.
      {"button asleep",
       [](GameObject& go) {
         auto& b = go.AddComponent<UI::Button>();
         go.AddComponent<SR::TEButton>();
         auto n = std::make_shared<int>(0);
         b.onClick.AddListener([n] { ++*n; });
         return std::function<int()>([n] { return *n; });
       },
       2, 0},
  };
  for (const auto& c : cases) {
    GameObject& go = *Box(c.name, {}, {200, 100}).gameObject();
    auto count = c.make(go);
    Frames(1);
    for (int i = 0; i < c.taps; ++i) {
      Tap(0.05);
      Frames(3);
    }
    EXPECT_EQ(count(), c.expected) << c.name;
    Object::DestroyImmediate(&go);
    Frames(1);
  }
}

TEST_F(WidgetAdaptersTest, ATouchFocusesTheInputFieldWhoseReceiverIsAwake) {
  UseTouchModule();
  GameObject& go = *Box("field", {}, {200, 40}).gameObject();
  GameObject& label = *Box("label", {}, {200, 40}, &go, false).gameObject();
  auto& text = label.AddComponent<UI::Text>();
  auto& field = go.AddComponent<UI::InputField>();
  field.SetTextComponent(&text);
  auto& adapter = go.AddComponent<SR::TEInputField>();
  Frames(1);
  ASSERT_NE(adapter.touchEvent, nullptr);
  EXPECT_EQ(adapter.touchEvent->gameObject(), field.targetGraphic()->gameObject());
  Tap();
  EXPECT_FALSE(field.isFocused()) << "the adapter leaves its receiver asleep";
  adapter.touchEvent->isSleep = false;
  Tap();
  Frames(1);
  EXPECT_TRUE(field.isFocused());
}

TEST_F(WidgetAdaptersTest, ButtonAndFieldAdaptersWithoutATargetGraphicHaveNoReceiver) {
  GameObject& go = GameObject::Create<RectTransform>("bare");
  go.AddComponent<UI::Button>();
  auto& button = go.AddComponent<SR::TEButton>();
  GameObject& other = GameObject::Create<RectTransform>("bare field");
  other.AddComponent<UI::InputField>();
  auto& field = other.AddComponent<SR::TEInputField>();
  Frames(1);
  EXPECT_EQ(button.touchEvent, nullptr);
  EXPECT_EQ(field.touchEvent, nullptr);
  EXPECT_EQ(go.GetComponent<Modules::Touch::TouchEvent>(), nullptr);
}

// The scrollbar's value is the touch's offset from the adapter's pivot over its size, through the main
// camera (here one whose world units are the screen's pixels).
TEST_F(WidgetAdaptersTest, TheScrollbarTakesItsValueFromTheTouchPoint) {
  Screen::SetResolution(1920, 1080);
  GameObject& cam = GameObject::Create("Main Camera");
  cam.SetTag("MainCamera");
  cam.AddComponent<Camera>().orthographicSize = 540;
  cam.transform()->SetPosition({960, 540, -10});
  struct Case {
    UI::Scrollbar::Direction direction;
    Vector2 size, offset;
    float value;
    const char* why;
  } cases[] = {
      {UI::Scrollbar::Direction::LeftToRight, {200, 20}, {50, 0}, 0.25f, "50 right of the pivot of 200"},
      {UI::Scrollbar::Direction::LeftToRight, {200, 20}, {-50, 0}, 0, "left of the pivot: clamped to 0"},
      {UI::Scrollbar::Direction::RightToLeft, {200, 20}, {150, 5}, 0.75f, "the same rule right to left"},
      {UI::Scrollbar::Direction::LeftToRight, {200, 20}, {500, 0}, 1, "past the end: clamped to 1"},
      {UI::Scrollbar::Direction::BottomToTop, {20, 400}, {0, 100}, 0.25f, "vertical: over the height"},
      {UI::Scrollbar::Direction::TopToBottom, {20, 400}, {30, 200}, 0.5f, "x plays no part"},
  };
  for (const auto& c : cases) {
    RectTransform& rt = Box("bar", {}, c.size);
    auto& bar = rt.gameObject()->AddComponent<UI::Scrollbar>();
    bar.SetDirection(c.direction);
    bar.SetValue(0.6f);
    auto& adapter = rt.gameObject()->AddComponent<SR::TEScrollBar>();
    Frames(1);
    ASSERT_NE(adapter.touchEvent, nullptr);
    adapter.touchEvent->OnTouchBegan(C(c.offset.x, c.offset.y), 0);
    EXPECT_FLOAT_EQ(bar.value(), c.value) << c.why;
    adapter.touchEvent->OnTouchMoved(C(), 0);
    EXPECT_FLOAT_EQ(bar.value(), 0) << c.why << ": moved to the pivot";
    Object::DestroyImmediate(rt.gameObject());
  }
  // Without a main camera the touch changes nothing.
  Object::DestroyImmediate(&cam);
  RectTransform& rt = Box("bar", {}, {200, 20});
  auto& bar = rt.gameObject()->AddComponent<UI::Scrollbar>();
  bar.SetValue(0.6f);
  auto& adapter = rt.gameObject()->AddComponent<SR::TEScrollBar>();
  Frames(1);
  adapter.touchEvent->OnTouchBegan(C(50, 0), 0);
  EXPECT_FLOAT_EQ(bar.value(), 0.6f);
}

// A drag of 100 screen units spans the view's whole range, against the finger.
TEST_F(WidgetAdaptersTest, ADragOnTheScrollViewMovesItsNormalizedPosition) {
  RectTransform& root = Box("scroll", {}, {200, 200});
  RectTransform& view = Box("viewport", {}, {0, 0}, root.gameObject());
  Stretch(view);
  RectTransform& content = Box("content", {}, {1000, 1000}, view.gameObject(), false);
  auto& scroll = root.gameObject()->AddComponent<UI::ScrollRect>();
  scroll.SetContent(&content);
  scroll.SetViewport(&view);
  auto& adapter = root.gameObject()->AddComponent<SR::TEScrollRect>();
  EXPECT_EQ(adapter.lastPostion, (Vector2{1, 1}));
  Frames(1);
  scroll.SetNormalizedPosition({0.5f, 0.5f});
  ASSERT_NE(adapter.touchEvent, nullptr);
  adapter.touchEvent->OnTouchBegan({500, 500}, 0);
  adapter.touchEvent->OnTouchMoved({500, 530}, 0);  // 30 up
  EXPECT_NEAR(scroll.verticalNormalizedPosition(), 0.2f, 1e-4);
  EXPECT_NEAR(scroll.horizontalNormalizedPosition(), 0.5f, 1e-4);
  adapter.touchEvent->OnTouchMoved({480, 520}, 0);  // from the last point: 20 left, 10 down
  EXPECT_NEAR(scroll.horizontalNormalizedPosition(), 0.7f, 1e-4);
  EXPECT_NEAR(scroll.verticalNormalizedPosition(), 0.3f, 1e-4);
  adapter.touchEvent->OnTouchEnded({0, 0}, 0);
  EXPECT_NEAR(scroll.verticalNormalizedPosition(), 0.3f, 1e-4) << "the end moves nothing";
}

}  // namespace
}  // namespace Lumeko::Testing
