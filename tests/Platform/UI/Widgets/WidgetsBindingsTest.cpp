// The widgets as scripts see them (tests/fixtures/lua/surface/widgets.lua): listeners added and removed by
// function, values set out of range, content types by enum, events in order under the scripted pointer
// and keys.
#include <gtest/gtest.h>

#include "Platform/Font/Text.h"
#include "Platform/Input/ScriptedKeys.h"
#include "Platform/Input/ScriptedPointer.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Widgets/Button.h"
#include "Platform/UI/Widgets/InputField.h"
#include "Platform/UI/Widgets/ScrollRect.h"
#include "Platform/UI/Widgets/Slider.h"
#include "Platform/UI/Widgets/Toggle.h"
#include "Platform/UI/Widgets/ToggleGroup.h"
#include "tests/Support/Surface/SurfaceFixture.h"

namespace {

using namespace Engine;
using namespace Engine::UI;

// Builds a scene with a button, a slider, two grouped toggles, an input field and a scroll list,
// connects it to the Lua module "widgets" and checks what the script's listeners noted. Input goes
// from the scripted pointer or keys through the widget's event to the Lua side, and `Taken` brings
// the notes back as one string. Successive reads show only what came since the last one, so each
// expectation covers the steps just before it. The scene has to exist and have run a frame before
// the script is wired to it.
class ScriptedWidgets : public Lumeko::Testing::SurfaceFixture {
 protected:
  void SetUp() override {
    SurfaceFixture::SetUp();
    GameObject::Create("EventSystem").AddComponent<EventSystems::EventSystem>();
    canvas = &GameObject::Create<RectTransform>("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<EventSystems::GraphicRaycaster>();
    // Play at (960, 740); Volume at (960, 640), x 860 to 1060; Red and Blue at (900 / 1020, 540);
    // Age at (960, 440); List at (960, 240) over content 400 high.
    Box("Play", {0, 200}, {100, 40}).AddComponent<Button>();
    RectTransform& volume = *static_cast<RectTransform*>(Box("Volume", {0, 100}, {200, 20}).transform());
    // Stretched over the slider until the slider takes over its anchors.
    GameObject& fill = Box("Fill", {}, {0, 0}, volume.gameObject());
    auto* fillRt = static_cast<RectTransform*>(fill.transform());
    fillRt->SetAnchorMin({0, 0});
    fillRt->SetAnchorMax({1, 1});
    fillRt->SetSizeDelta({0, 0});
    volume.gameObject()->AddComponent<Slider>().SetFillRect(fillRt);
    auto& group = GameObject::Create("Colours").AddComponent<ToggleGroup>();
    // Offsets of 60 px to either side give the x 900 and 1020 that the taps use.
    for (auto [name, x] : {std::pair{"Red", -60.f}, std::pair{"Blue", 60.f}})
      Box(name, {x, 0}, {40, 40}).AddComponent<Toggle>().SetGroup(&group);
    GameObject& age = Box("Age", {0, -100}, {200, 40});
    GameObject& label = Box("Label", {}, {200, 40}, &age, false);
    age.AddComponent<InputField>().SetTextComponent(&label.AddComponent<Text>());
    GameObject& list = Box("List", {0, -300}, {200, 100});
    // Content and list share their top edge: -150 + 200 = 50 = 100 / 2. The list so starts at the
    // top with 300 px hidden below.
    GameObject& content = Box("Content", {0, -150}, {200, 400}, &list, false);
    auto& scroll = list.AddComponent<ScrollRect>();
    scroll.SetContent(static_cast<RectTransform*>(content.transform()));
    scroll.horizontal = false;
    // The group turns Red on during start-up. Doing that before the wiring keeps it out of the
    // notes, which the first test expects to be empty.
    Frames(1);
    // The module's first return value becomes the global `W` that the script snippets in these
    // tests call.
    SetGlobal("W", Load("widgets")[0]);
    env->DoString("W.wire()");
  }
  // `at` counts from the parent's centre, so {0, 200} on the canvas is (960, 740) on screen.
  GameObject& Box(const std::string& name, Vector2 at, Vector2 size, GameObject* parent = nullptr, bool image = true) {
    GameObject& go = GameObject::Create<RectTransform>(name);
    go.transform()->SetParent((parent ? parent : canvas)->transform(), false);
    auto* rt = static_cast<RectTransform*>(go.transform());
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(at);
    if (image) go.AddComponent<Image>();
    return go;
  }
  // Press and release each get a frame of their own, so the widgets see the button go down before
  // it comes up.
  void Tap(Vector2 at) {
    ScriptedPointer::MoveTo(at);
    ScriptedPointer::Press();
    Frames(1);
    ScriptedPointer::Release();
    Frames(1);
  }
  std::string Taken() { return Eval("W.take()").As<std::string>(); }
  GameObject* canvas = nullptr;
};

TEST_F(ScriptedWidgets, EventsReachScriptListenersInOrder) {
  EXPECT_EQ(Taken(), "");
  Tap({960, 740});
  EXPECT_EQ(Taken(), "play,play2");
  env->DoString("W.removePlay()");
  Tap({960, 740});
  EXPECT_EQ(Taken(), "play2") << "removed by the same function";

  Tap({910, 640});
  EXPECT_EQ(Taken(), "volume=2") << "25% of 0..10, 2.5 rounds to even";
  Tap({1020, 540});
  // Red was on from the start, so it reports going off before Blue reports going on.
  EXPECT_EQ(Taken(), "Red=false,Blue=true");

  Tap({960, 440});
  // The x is refused without an event, and so is the 4, as the text stops at three characters.
  ScriptedKeys::Type("12x34");
  Frames(1);
  ScriptedKeys::Press(KeyCode::Return);
  Frames(1);
  EXPECT_EQ(Taken(), "age:1,age:12,age:123,age done:123");

  ScriptedPointer::MoveTo({960, 240});
  ScriptedPointer::Scroll({0, -2});
  Frames(1);
  // The position counts from 1 at the top, so a small scroll down lands just below it.
  EXPECT_EQ(Taken(), "list=0.99");
}

TEST_F(ScriptedWidgets, OutOfRangeValuesAreClampedAndValueTypesCopyBack) {
  auto r = env->DoString("return W.outOfRange()");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].As<double>(), 10);
  EXPECT_EQ(r[1].As<double>(), 1);
  EXPECT_EQ(r[2].As<double>(), 0) << "the colour block set back from the script";
  // The clamped value is reported once, as any change is.
  EXPECT_EQ(Taken(), "volume=10");
  // A number is no function; any error text will do here, as long as there is one.
  EXPECT_NE(ErrorOf("CS.Engine.GameObject.Find('Play'):GetComponent(typeof(CS.Engine.UI.Button)).onClick:AddListener(3)"),
            "(no error)");
}

TEST_F(ScriptedWidgets, AnEventAScriptKeepsOutlivesItsButton) {
  env->DoString("W.keepEvent()");
  Object::DestroyImmediate(GameObject::Find("Play"));
  EXPECT_EQ(Eval("W.useKept()").As<double>(), 3);
  // The event still runs the two listeners from the wiring after the button is gone, and then the
  // one called "kept".
  EXPECT_EQ(Taken(), "play,play2,kept");
}

TEST_F(ScriptedWidgets, AListenerMayDestroyItsOwnWidgetFromInsideTheEvent) {
  env->DoString("W.selfDestroying()");
  Tap({960, 740});
  // The listeners added earlier have run by the time the button goes.
  EXPECT_EQ(Taken(), "play,play2,play gone");
  ScriptedPointer::MoveTo({910, 640});
  // Spelled out instead of `Tap`, because the pointer has to move between press and release.
  ScriptedPointer::Press();
  Frames(1);
  ScriptedPointer::MoveTo({1000, 640});  // dragging on after the press's change destroyed it
  Frames(1);
  ScriptedPointer::Release();
  Frames(1);
  EXPECT_EQ(Taken(), "volume=2,volume gone");
  Tap({900, 540});  // Red on, and gone within the group's switch
  Tap({1020, 540});
  // Tapping Red, already on, reports it on again, and its listener destroys it. Blue then turns on
  // with no "Red=false", since Red is no longer there to switch off.
  EXPECT_EQ(Taken(), "Red=true,red gone,Blue=true");
  Tap({960, 440});
  // The field goes at the first character. Its edit ends with the text "1", and neither the 2 nor
  // Return adds anything.
  ScriptedKeys::Type("12");
  Frames(1);
  ScriptedKeys::Press(KeyCode::Return);
  Frames(1);
  EXPECT_EQ(Taken(), "age:1,age gone,age done:1") << "nothing typed into the field after its end";
  ScriptedPointer::MoveTo({960, 240});
  ScriptedPointer::Scroll({0, -2});
  // The second frame runs with the list already destroyed.
  Frames(2);
  EXPECT_EQ(Taken(), "list=0.99,list gone");
  for (const char* name : {"Play", "Volume", "Red", "Age", "List"}) EXPECT_EQ(GameObject::Find(name), nullptr) << name;
  EXPECT_NE(GameObject::Find("Blue"), nullptr);
}

}  // namespace
