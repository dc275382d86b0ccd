// The frame-rate overlay, its long press and colour flash, and the animation labels, on the manual
// clock with injected memory figures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameEngine/Framework/Scripts/App/EngineKitComponents.h"
#include "GameEngine/Framework/Scripts/App/EngineSceneComponents.h"
#include "GameEngine/Modules/Internal/CustomEventListener/Runtime/CustomEventListener.h"
#include "GameEngine/Modules/Internal/Others/Runtime/DebugInfo/DebugInfoComponents.h"
#include "GameEngine/Modules/Internal/Others/Runtime/DebugLabels/DebugLabelsComponents.h"
#include "GameEngine/Modules/Internal/Others/Runtime/DebugInfo/DILongPress.h"
#include "GameEngine/Modules/Internal/Others/Runtime/DebugInfo/DLFlashGraphic.h"
#include "GameEngine/Modules/Internal/Others/Runtime/DebugInfo/DebugInfo.h"
#include "GameEngine/Modules/Internal/Others/Runtime/DebugInfo/MemoryFigures.h"
#include "GameEngine/Modules/Internal/Others/Runtime/DebugLabels/ShowAnimationInfo.h"
#include "GameEngine/Modules/Internal/Others/Runtime/DebugLabels/ShowAnimationName.h"
#include "GameEngine/Modules/Internal/TopTips/Runtime/TopTipsNode.h"
#include "Platform/Animation/SkeletonAnimation.h"
#include "Platform/Assets/SceneDocument.h"
#include "Platform/Core/Application.h"
#include "Platform/Core/SceneManager.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Time.h"
#include "Platform/Core/Transform.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/UI/RectTransform.h"
#include "tests/Support/Frames/EngineFixture.h"

namespace Lumeko::Testing {
namespace {

using namespace Engine;
using Modules::EventListener::CustomEventListener;
using Modules::EventListener::EventHandler;
using Others::DebugInfo;
using Others::DILongPress;
using Others::DLFlashGraphic;
using Others::MemoryFigures;
using Others::MemorySource;

// Runs the debug widgets on a clock the tests turn by hand with Frames(count, seconds), so rates,
// press times and fades have exact expected values. The overlay tests place a long-press area and
// a label under one root, since the overlay finds the area through its parent; a long press then
// flips isShow, clears the text and sends a payload over CustomEventListener. The label tests hang
// a label under an object with a SkeletonAnimation and read the text, loop counts or position it
// works out. The memory source and the event listeners are static, so the overlay fixture resets
// both around each test.
constexpr std::int64_t MiB = 1024 * 1024;

class DebugOverlayTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    CustomEventListener::ClearAll();
    // The lambda reads the member at call time, so a test can change `figures` midway. It holds
    // `this`, so TearDown has to take it out before the fixture is gone.
    MemorySource::Replace([this] { return figures; });
  }
  void TearDown() override {
    // A null source brings back the figures of the process itself.
    MemorySource::Replace(nullptr);
    CustomEventListener::ClearAll();
    EngineFixture::TearDown();
  }
  // The overlay template: a canvas object holding the long-press area, and the label with the overlay.
  DebugInfo& Overlay(GameObject** area = nullptr) {
    GameObject& root = GameObject::Create<RectTransform>("FPS");
    GameObject& press = GameObject::Create<RectTransform>("Press");
    press.transform()->SetParent(root.transform());
    press.AddComponent<DILongPress>();
    GameObject& label = GameObject::Create<RectTransform>("Label");
    label.transform()->SetParent(root.transform());
    label.AddComponent<UI::Text>();
    if (area) *area = &press;
    // The overlay goes on last: it checks for a UI::Text beside it and hooks the long-press area
    // as it is added, without waiting for a frame, so both must already exist.
    return label.AddComponent<DebugInfo>();
  }
  // Needs a UI::Text beside the overlay; the test without a label must not call it.
  static std::string TextOf(DebugInfo& d) { return d.GetComponent<UI::Text>()->text(); }
  // Chosen for the number formats: the 5 odd bytes vanish in "10M", 20.5 MiB keeps its fraction as
  // "20.5M", and 3 MiB plus 512 KiB reads "3.50M".
  MemoryFigures figures{10 * MiB + 5, 20 * MiB + MiB / 2, 3 * MiB + 512 * 1024};
};

TEST_F(DebugOverlayTest, TheTextLinesAndTheFrameRateColour) {
  // The colour changes between 39.99 and 40, with 40 itself still white. The second case also
  // rounds down small values: 1023 bytes show as 0.00M and 0.0250063 s as 0.025.
  struct Case {
    const char* why;
    std::int64_t allocated, reserved, heap;
    float fps, delta;
    std::string text;
  } cases[] = {
      {"40 is white", 10 * MiB + 5, 20 * MiB + MiB / 2, 3 * MiB + 512 * 1024, 40, 0.025f,
       " MaxAllocated:10M\n MaxReserved:20.5M\n AllMemory:10M\n MonoUsed:3.50M\n<color='#FFFFFF'> FPS:40.00\n</color> 间隔:0.025"},
      {"39.99 is red", 0, 0, 1023, 39.99f, 0.0250063f,
       " MaxAllocated:0M\n MaxReserved:0M\n AllMemory:0M\n MonoUsed:0.00M\n<color='#FF0000'> FPS:39.99\n</color> 间隔:0.025"},
  };
  for (const auto& c : cases) {
    // Both maxima start at 0 for each case, so the current figures become the highest ones.
    std::int64_t maxAllocated = 0;
    float maxReserved = 0;
    EXPECT_EQ(DebugInfo::Compose(maxAllocated, maxReserved, c.allocated, c.reserved, c.heap, c.fps, c.delta), c.text) << c.why;
  }
  // The highest figures stay when the current ones fall.
  std::int64_t maxAllocated = 12;
  float maxReserved = 30.25f;
  // The maxima are kept in MiB while the current figures come in bytes: 2 and 4 MiB stay below 12
  // and 30.25, so both maxima survive while AllMemory falls to 2M.
  std::string text = DebugInfo::Compose(maxAllocated, maxReserved, 2 * MiB, 4 * MiB, 0, 60, 1.f / 60);
  EXPECT_EQ(text.substr(0, text.find(" MonoUsed")), " MaxAllocated:12M\n MaxReserved:30.25M\n AllMemory:2M\n");
}

TEST_F(DebugOverlayTest, EveryWindowOfAFiftiethOfASecondRefreshesTheRate) {
  DebugInfo& d = Overlay();
  constexpr double kFrame = 1.0 / 64;  // exact in binary, so the window's edge is exact
  Frames(1, kFrame);                   // Start: the window opens, and this frame counts
  EXPECT_EQ(Application::targetFrameRate(), 60);
  EXPECT_TRUE(d.transform()->root()->gameObject()->scene().IsPersistent()) << "the whole overlay survives scene loads";
  // The overlay sits on a child object, so the persistent mark has to go on the root; marking the
  // child would show up here as a warning.
  EXPECT_EQ(CountLog(LogType::Warning, "DontDestroyOnLoad"), 0u);
  Frames(3, kFrame);  // 3/64 s < 0.05 s
  EXPECT_EQ(TextOf(d), "");
  Frames(1, kFrame);  // 4/64 s: five frames over 0.0625 s
  // 5 frames / 0.0625 s = 80, and 0.0625 s / 5 = 0.0125 s. The opening frame adds to the count but
  // not to the time.
  EXPECT_FLOAT_EQ(d.m_FPS, 80);
  EXPECT_FLOAT_EQ(d.m_frameDeltaTime, 0.0125f);
  // The count starts over with each refresh, so the next window does not include these frames.
  EXPECT_EQ(d.m_frames, 0);
  // The label shows three decimals, so 0.0125 appears as 0.013.
  EXPECT_NE(TextOf(d).find("<color='#FFFFFF'> FPS:80.00\n</color> 间隔:0.013"), std::string::npos) << TextOf(d);
  EXPECT_NE(TextOf(d).find(" AllMemory:10M\n"), std::string::npos);
}

TEST_F(DebugOverlayTest, ALongPressTogglesOnceAndTellsTheEventBus) {
  GameObject* area = nullptr;
  DebugInfo& d = Overlay(&area);
  std::vector<std::string> payloads;
  CustomEventListener::AddEventListener("DebugInfo", EventHandler::Make([&](const Modules::EventListener::EventArg& a) {
    payloads.push_back(a.value_or("null"));
  }));
  // Overlay() adds no TouchEvent to the area, so finding one shows that the overlay's components
  // brought it along.
  auto* touch = area->GetComponent<Modules::Touch::TouchEvent>();
  ASSERT_TRUE(touch);
  EXPECT_FALSE(touch->isSleep);
  // 0.1 s is more than one refresh window, so there is text that the long press can clear.
  Frames(10, 0.01);
  ASSERT_FALSE(TextOf(d).empty());

  touch->OnTouchBegan({1, 1}, 0);  // a tap shorter than 0.9 s
  Frames(80, 0.01);
  touch->OnTouchEnded({1, 1}, 0);
  // 0.8 s held plus these 0.2 s would pass the 0.9 s mark, so a press timer still running after
  // the release would toggle here.
  Frames(20, 0.01);
  EXPECT_TRUE(d.isShow);
  EXPECT_TRUE(payloads.empty());

  touch->OnTouchBegan({1, 1}, 0);  // held 0.9 s, then 1 s more
  // 0.92 s: two frames beyond the threshold, so rounding in the summed time cannot matter.
  Frames(92, 0.01);
  EXPECT_FALSE(d.isShow);
  EXPECT_EQ(TextOf(d), "");
  // The finger stays down long enough for a second long press; the single payload below shows that
  // one touch toggles once.
  Frames(100, 0.01);
  touch->OnTouchEnded({1, 1}, 0);
  ASSERT_EQ(payloads, std::vector<std::string>{"{\"ShowDebug\":false}"});
  Frames(10, 0.01);
  EXPECT_EQ(TextOf(d), "");  // hidden: no refresh

  // Shown again: the first rate averages over the hidden time, since the window was not restarted.
  d.OnHandle();
  EXPECT_EQ(payloads.back(), "{\"ShowDebug\":true}");
  Frames(1, 0.01);
  // Frames are not counted while hidden, but the time runs on: a handful of frames over more than
  // 1.1 s gives a rate below 5.
  EXPECT_LT(d.m_FPS, 5.f);
  EXPECT_FALSE(TextOf(d).empty());
}

TEST_F(DebugOverlayTest, PayloadsSetTheStateOnlyWithTheirKey) {
  DebugInfo& d = Overlay();
  Frames(10, 0.01);
  // No key, another key, text that is not JSON, and the right key with a text instead of a
  // boolean. The overlay starts shown, so reading one of these as false would be noticed.
  for (const char* ignored : {"{}", "{\"Other\":false}", "not json", "{\"ShowDebug\":\"no\"}"}) {
    d.OnHandleDebugInfo(ignored);
    EXPECT_TRUE(d.isShow) << ignored;
  }
  d.OnHandleDebugInfo("{\"ShowDebug\":false}");
  EXPECT_FALSE(d.isShow);
  EXPECT_EQ(TextOf(d), "");
  d.OnHandleDebugInfo("{\"ShowDebug\":true}");
  EXPECT_TRUE(d.isShow);
}

TEST_F(DebugOverlayTest, WithoutALabelTheOverlayWarnsAndIgnoresLongPresses) {
  GameObject& root = GameObject::Create("FPS");
  GameObject& press = GameObject::Create("Press");
  press.transform()->SetParent(root.transform());
  press.AddComponent<DILongPress>();
  // Built by hand because Overlay() would add the UI::Text whose absence is under test.
  GameObject& label = GameObject::Create("Label");
  label.transform()->SetParent(root.transform());
  DebugInfo& d = label.AddComponent<DebugInfo>();
  EXPECT_EQ(CountLog(LogType::Warning, "FPSCounter requires a GUIText component."), 1u);
  // Without a label the overlay leaves the area unhooked, so a long press has no handler to run.
  EXPECT_TRUE(press.GetComponent<DILongPress>()->_onLongPress.Empty());
  // Several refresh windows pass, so the update has to cope with having no text to write to.
  Frames(10, 0.01);
  EXPECT_TRUE(d.isShow);
}

TEST_F(DebugOverlayTest, TheFlashJumpsFadesInRealTimeAndHolds) {
  GameObject& go = GameObject::Create<RectTransform>("Flash");
  auto& image = go.AddComponent<UI::Image>();
  image.color = Color(0, 0, 0, 1);
  auto& flash = go.AddComponent<DLFlashGraphic>();
  flash.Target = &image;
  // Target was still unset when AddComponent enabled the component, so it is switched off and on
  // again for the jump to reach the image.
  flash.SetEnabled(false);
  flash.SetEnabled(true);  // enabling jumps to the default colour
  EXPECT_EQ(image.color, flash.DefaultColor);
  auto* touch = go.GetComponent<Modules::Touch::TouchEvent>();
  ASSERT_TRUE(touch);
  // At scale 0 a fade on scaled time would stand still and the checks below would fail.
  Time::SetTimeScale(0);  // the fade keeps real time
  touch->OnTouchBegan({0, 0}, 0);
  // No frame has run since the touch: the flash colour is set at once, and just the way back takes
  // time.
  EXPECT_EQ(image.color, flash.FlashColor);
  touch->OnTouchEnded({0, 0}, 0);
  Frames(1, 0.075);
  EXPECT_NEAR(image.color.a, 0.5f, 0.05f);
  // 0.225 s after the release in total, by which time the fade must have ended exactly on the
  // default colour.
  Frames(2, 0.075);
  EXPECT_EQ(image.color, flash.DefaultColor);

  flash.FlashAndHoldUntilNextPress();
  touch->OnTouchEnded({0, 0}, 0);  // a touch ending while held keeps the flash
  // Half a second is longer than the whole fade seen above, so an unchanged colour means the flash
  // is held.
  Frames(5, 0.1);
  EXPECT_EQ(image.color, flash.FlashColor);
  // The new press ends the hold, and its release starts the fade.
  touch->OnTouchBegan({0, 0}, 0);
  touch->OnTouchEnded({0, 0}, 0);
  Frames(3, 0.1);
  EXPECT_EQ(image.color, flash.DefaultColor);

  // Needs no touch: the call jumps to the flash colour and starts the fade by itself.
  flash.Flash();
  EXPECT_EQ(image.color, flash.FlashColor);
  Frames(3, 0.1);
  EXPECT_EQ(image.color, flash.DefaultColor);
}

// The overlay's template as a scene document: its long-press area, flash and label wired as authored.
TEST_F(DebugOverlayTest, TheTemplateBuildsTheOverlayFromItsDocument) {
  // The document names its components by text, so their types must be registered before Build
  // looks them up.
  Framework::App::EngineSceneComponents::Register();
  Framework::App::EngineKitComponents::Register();
  Others::RegisterDebugInfoComponents();
  Others::RegisterDebugLabelsComponents();
  using Engine::Assets::SceneNode;
  SceneNode root, area, tint, label, name;
  root.name = "FPS";
  area.name = "Press";
  // 0.5 s differs from the 0.9 s that a press needs in the long-press test, so the check below
  // shows the value came from the document.
  area.components = {{"Lumeko.Others.DILongPress", R"({"LongPressDuration":0.5})"},
                     {"Lumeko.Others.DLFlashGraphic", R"({"DecayTime":0.3,"FlashColor":[1,0,0,1],"Target":"tint"})"}};
  // References such as "Target" go by this id, while Transform::Find goes by the name "Tint".
  tint.id = "tint";
  tint.name = "Tint";
  tint.components = {{"Engine.UI.Image", "{}"}};
  label.id = "label";
  label.name = "Label";
  label.components = {{"Engine.UI.Text", "{}"}, {"Lumeko.Others.DebugInfo", "{}"}};
  name.name = "Name";
  name.components = {{"Lumeko.Others.ShowAnimationName", R"({"textCpmt":"label"})"}, {"Lumeko.Others.TopTipsTest", "{}"}};
  // The area refers to the tint listed after it, so a reference must also resolve when its target
  // comes later in the document.
  root.children = {area, tint, label, name};
  GameObject& go = Engine::Assets::SceneDocument::Build(root, nullptr, SceneManagement::SceneManager::GetActiveScene());
  auto* press = go.transform()->Find("Press")->gameObject()->GetComponent<DILongPress>();
  auto* flash = go.transform()->Find("Press")->gameObject()->GetComponent<DLFlashGraphic>();
  auto* overlay = go.transform()->Find("Label")->gameObject()->GetComponent<DebugInfo>();
  auto* clip = go.transform()->Find("Name")->gameObject()->GetComponent<Others::ShowAnimationName>();
  ASSERT_TRUE(press && flash && overlay && clip);
  EXPECT_FLOAT_EQ(press->LongPressDuration, 0.5f);
  EXPECT_FLOAT_EQ(flash->DecayTime, 0.3f);
  EXPECT_EQ(flash->FlashColor, Color(1, 0, 0, 1));
  EXPECT_EQ(flash->Target.Get(), go.transform()->Find("Tint")->gameObject()->GetComponent<UI::Image>());
  EXPECT_EQ(clip->textCpmt.Get(), go.transform()->Find("Label")->gameObject()->GetComponent<UI::Text>());
  // No frame has run since Build, so the hook was made while the overlay was being built.
  EXPECT_FALSE(press->_onLongPress.Empty()) << "the overlay found the long-press area under its parent";
}

TEST_F(DebugOverlayTest, TheProcessFiguresComeFromTheHeap) {
  // Undoes the fixture's injected figures; the rest of the test reads the real ones.
  MemorySource::Replace(nullptr);
  std::vector<char> held(4 * MiB, 1);
  MemoryFigures f = MemorySource::Read();
  EXPECT_GE(f.allocatedBytes, 4 * MiB);
  // The two figures need not agree exactly, so the reserve may lie up to 4 MiB below the allocated
  // bytes.
  EXPECT_GE(f.reservedBytes, f.allocatedBytes - 4 * MiB);
  EXPECT_EQ(f.managedHeapBytes, 0);  // no Lua environment here
  // Reading the buffer after the measurement keeps it in use until then.
  EXPECT_EQ(held[0], 1);
}

// --- The labels ---

class DebugLabelsTest : public EngineFixture {};

TEST_F(DebugLabelsTest, TrackLabelsCountCompletedLoopsEveryHalfSecond) {
  GameObject& hero = GameObject::Create("Hero");
  auto& skeleton = hero.AddComponent<SkeletonAnimation>();
  auto& state = skeleton.AnimationState();
  state.SetAnimation(0, "walk", 0.4f, true);
  // Track 2 leaves a gap at track 1, and 10 s is longer than the test runs, so "blink" never
  // completes a loop and shows no count.
  state.SetAnimation(2, "blink", 10, false);
  GameObject& label = GameObject::Create("Label");
  label.transform()->SetParent(hero.transform());
  auto& info = label.AddComponent<Others::ShowAnimationInfo>();
  Frames(1, 0.1);
  ASSERT_TRUE(label.GetComponent<Modules::TopTips::TopTipsNode>());
  EXPECT_EQ(info.Rebuild(), "Ani: walk\nAni: blink\n");  // track 1 has no entry
  Time::SetTimeScale(2);
  // 0.1 s before the change plus 5 x 0.1 s at double speed is 1.1 s; the 0.4 s clip ends at 0.4
  // and 0.8, and next at 1.2.
  Frames(5, 0.1);  // 1.1 s of scaled time: walk ended twice
  EXPECT_EQ(info.m_animationLoopTimeDic["walk"], 2);
  EXPECT_EQ(info.Rebuild(), "Ani: walk LoopCount: 2\nAni: blink\n");
  // Started twice, the handler still counts once per loop.
  info.Start();
  Frames(2, 0.1);  // 1.5 s: the third loop
  // Time went from 1.1 s to 1.5 s, past the one loop end at 1.2; a handler added twice would have
  // given 4.
  EXPECT_EQ(info.m_animationLoopTimeDic["walk"], 3);
}

TEST_F(DebugLabelsTest, TheTrackLabelMovesIntoViewAtTheEdges) {
  GameObject& cam = GameObject::Create("Camera");
  cam.transform()->SetPosition({0, 0, -10});
  cam.AddComponent<Camera>().orthographicSize = 5;  // world y -5..5 is viewport 0..1
  GameObject& hero = GameObject::Create("Hero");
  hero.AddComponent<SkeletonAnimation>().AnimationState().SetAnimation(0, "idle", 1, true);
  GameObject& label = GameObject::Create("Label");
  label.transform()->SetParent(hero.transform());
  auto& info = label.AddComponent<Others::ShowAnimationInfo>();
  Frames(1);
  // The hero stands at 0, so local y equals world y, and viewport y is (y + 5) / 10. -2 gives 0.3
  // and stays; -4.8 (0.02) and -4.5 (0.05) are moved up to 7; 0.5 (0.55) is moved down to -0.1.
  struct Case {
    float worldY;
    Vector3 local;
  } cases[] = {{-2, {0, -2, 0}}, {-4.8f, {0, 7, 0}}, {-4.5f, {0, 7, 0}}, {0.5f, {0, -0.1f, 0}}};
  for (const auto& c : cases) {
    // Reposition() writes to this same transform, so each case has to set its own starting point.
    label.transform()->SetLocalPosition({0, c.worldY, 0});
    info.Reposition();
    Vector3 p = label.transform()->localPosition();
    EXPECT_NEAR(p.y, c.local.y, 1e-4f) << c.worldY;
  }
}

}  // namespace
}  // namespace Lumeko::Testing
