// Screen fitting: the camera, canvas and safe-area adapters on real scene objects, and the fold texts
// the host may send.
#include <gtest/gtest.h>

#include <cmath>

#include "GameEngine/Framework/Packages/App/Info/Info.h"
#include "GameEngine/Modules/Internal/CustomEventListener/Runtime/CustomEventListener.h"
#include "GameEngine/Modules/Internal/ScreenAdapter/CameraScreenAdapter.h"
#include "GameEngine/Modules/Internal/ScreenAdapter/CanvasScreenAdapter.h"
#include "GameEngine/Modules/Internal/ScreenAdapter/SafeAreaContainer.h"
#include "GameEngine/Modules/Internal/ScreenAdapter/SafeAreaUtility.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Screen.h"
#include "Platform/Core/Transform.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/CanvasScaler.h"
#include "Platform/UI/RectTransform.h"
#include "tests/Support/Frames/EngineFixture.h"

using namespace Engine;
using namespace Lumeko::Modules::ScreenAdapter;
using Lumeko::App::Info;
using Lumeko::Modules::EventListener::CustomEventListener;

namespace {

// Scene() gives the camera tests their common objects. The canvas tests build their own, because
// they must set fields before the adapter wakes.
class ScreenAdapterTest : public Lumeko::Testing::EngineFixture {
 protected:
  // The screen size in Info and the event bus are static, so both are emptied before a test as
  // well as after it.
  void SetUp() override {
    EngineFixture::SetUp();
    Info::ResetForTests();
    CustomEventListener::Clear();
  }
  // Listeners go before the engine does, so no handler of a destroyed adapter stays on the bus.
  void TearDown() override {
    CustomEventListener::Clear();
    Info::ResetForTests();
    EngineFixture::TearDown();
  }
  // A root canvas with a 1334x750 scaler and a camera of size 3.75 with its adapter.
  CameraScreenAdapter& Scene(float w, float h) {
    // The size must be known before the adapter is added below, since adding it to an active
    // object fits the camera at once.
    Info::SetScreenSize({w, h});
    GameObject& canvas = GameObject::Create<RectTransform>("Canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<UI::CanvasScaler>().referenceResolution = {1334, 750};
    GameObject& cam = GameObject::Create("Main Camera");
    cam.AddComponent<Camera>().orthographicSize = 3.75f;
    // Added last: the fit needs the root canvas, its scaler and the camera size to be in place
    // already.
    return cam.AddComponent<CameraScreenAdapter>();
  }
};

TEST_F(ScreenAdapterTest, CameraKeepsTheDesignWidthAndItsPivotEdge) {
  CameraScreenAdapter& a = Scene(1024, 768);
  Camera* cam = a.camera();
  // The design shows a half width of 3.75 * 1334 / 750 = 6.67. At 1024x768 the aspect is 1.3333,
  // so keeping that width takes a size of 6.67 / 1.3333 = 5.0025.
  EXPECT_NEAR(cam->orthographicSize, 5.0025f, 1e-3f);
  EXPECT_NEAR(cam->transform()->position().y, 1.25f, 1e-5f) << "the bottom stays at -3.75";
  // The camera moved up by 1.25, not 1.2525, so the bottom edge is at -3.7525; the tolerance of
  // 0.01 allows for that.
  EXPECT_NEAR(cam->transform()->position().y - cam->orthographicSize, -3.75f, 0.01f);
  EXPECT_EQ(CountLog(LogType::Log, "new orthographicSize = 5.0025"), 1u);
  // 2400 / 1080 = 2.22 is wider than the design's 1.78, so the width needs no help. The camera
  // returns to 3.75 and to the origin, which shows that a refit starts from the design size and
  // not from the last result.
  CustomEventListener::DispatchEvent("FOLD_SCREEN_CHANGE", std::string(R"({"x":2400,"y":1080})"));
  EXPECT_FLOAT_EQ(cam->orthographicSize, 3.75f);
  EXPECT_EQ(cam->transform()->position(), Vector3(0, 0, 0));
}

TEST_F(ScreenAdapterTest, FoldTextsOutsideScreenSizesAreIgnored) {
  CameraScreenAdapter& a = Scene(1334, 750);
  // A later handler of the same event must still run whatever the text.
  int later = 0;
  // The handler holds a reference to the local counter, so events may be dispatched only while
  // this test body runs. TearDown then clears the bus.
  CustomEventListener::AddEventListener("FOLD_SCREEN_CHANGE", Lumeko::Modules::EventListener::EventHandler::Make(
                                                                  [&](const auto&) { ++later; }), false);
  // size is read only when used is true. Sides are rounded to whole pixels: 1768.5 gives 1768,
  // 1769.5 gives 1770 and 2208.4 gives 2208.
  struct Case {
    const char* text;
    bool used;
    Vector2 size;
  } cases[] = {
      {R"({"x":1768.5,"y":2208})", true, {1768, 2208}},  // halves to even
      {R"({"x":1769.5,"y":2208.4})", true, {1770, 2208}},
      {R"({"x":-1080,"y":2400})", false, {}},              // a negative side gave a negative size and NaN
      {R"({"x":1080})", false, {}},                        // one side missing
      {R"({"x":"1080","y":2400})", false, {}},             // not a number
      {R"([1080,2400])", false, {}},                       // not an object
      {"fold", false, {}},                                 // not JSON: threw out of the bus before
      {"", false, {}},
      {R"({"x":3e10,"y":2400})", false, {}},               // beyond 2^31 - 1
      {R"({"x":0,"y":0})", true, {0, 0}},                  // 0 reads the screen's own size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Info::SetScreenSize({1334, 750});
    // Taken before the event, so that an ignored text can be shown to leave the camera exactly as
    // it was.
    float before = a.camera()->orthographicSize;
    // The warning is counted per case, so those of earlier texts must not remain in the log.
    ClearLog();
    int laterBefore = later;
    CustomEventListener::DispatchEvent("FOLD_SCREEN_CHANGE", std::string(c.text));
    EXPECT_EQ(later, laterBefore + 1);
    // Holds for used and ignored texts alike; a 0x0 screen taken literally would have no aspect to
    // divide by.
    EXPECT_TRUE(std::isfinite(a.camera()->orthographicSize));
    EXPECT_GT(a.camera()->orthographicSize, 0);
    if (c.used) {
      Vector2 expect = c.size.x == 0 ? Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())) : c.size;
      EXPECT_EQ(Info::ScreenSize(), expect);
    } else {
      EXPECT_EQ(Info::ScreenSize(), Vector2(1334, 750));
      EXPECT_EQ(a.camera()->orthographicSize, before);
      EXPECT_EQ(CountLog(LogType::Warning, "FOLD_SCREEN_CHANGE"), 1u);
    }
  }
}

TEST_F(ScreenAdapterTest, MissingPiecesSkipTheFitWithAnError) {
  Info::SetScreenSize({1024, 768});
  GameObject& cam = GameObject::Create("Main Camera");
  cam.AddComponent<Camera>().orthographicSize = 3.75f;
  cam.AddComponent<CameraScreenAdapter>();
  // With a canvas this screen would give 5.0025, as in the first test; without one the size is not
  // touched.
  EXPECT_FLOAT_EQ(cam.GetComponent<Camera>()->orthographicSize, 3.75f);
  EXPECT_EQ(CountLog(LogType::Error, "no root canvas"), 1u);
  GameObject& bare = GameObject::Create("no camera");
  bare.AddComponent<CameraScreenAdapter>();
  // The count covers the whole test, so it also shows that the first object, which has a camera,
  // did not log this error.
  EXPECT_EQ(CountLog(LogType::Error, "no camera"), 1u);
}

TEST_F(ScreenAdapterTest, AStoredAnchorBecomesThePivot) {
  CameraScreenAdapter& a = Scene(1334, 750);
  a.anchor = {1, 1};
  // Called by hand, since the object was built in code. The stored anchor moves into pivot, and
  // anchor is left at (-2, -2).
  a.OnAfterDeserialize();
  EXPECT_EQ(a.pivot, Vector2(1, 1));
  EXPECT_EQ(a.anchor, Vector2(-2, -2));
  EXPECT_EQ(CountLog(LogType::Log, "rename anchor => pivot anchorx1"), 1u);
}

// The match is 1 (height) when the screen is about as wide as the type's ratio or wider, otherwise
// 0 (width). 2400 / 1080 = 2.22 is above 16:9 = 1.78 and gives 1; 1024 / 768 = 1.33 is below it
// and gives 0, but equals 4:3 and gives 1 there. 1000 / 570 = 1.754 still counts as 16:9, so the
// comparison has some tolerance.
TEST_F(ScreenAdapterTest, CanvasMatchesWidthOrHeightByRatio) {
  struct Case {
    ScreenAdapterType type;
    float w, h, match;
  } cases[] = {
      {ScreenAdapterType::Adapter16x9, 2400, 1080, 1}, {ScreenAdapterType::Adapter16x9, 1024, 768, 0},
      {ScreenAdapterType::Adapter4x3, 1024, 768, 1},   {ScreenAdapterType::Adapter16x9, 1000, 570, 1},
  };
  for (const Case& c : cases) {
    Info::SetScreenSize({c.w, c.h});
    GameObject& go = GameObject::Create<RectTransform>("Canvas");
    // The adapter applies its type on waking, so the type must be set while the object is
    // inactive.
    go.SetActive(false);
    go.AddComponent<Canvas>();
    auto& scaler = go.AddComponent<UI::CanvasScaler>();
    // Neither expected result is 0.5, so a match of 0 or 1 must come from the adapter.
    scaler.matchWidthOrHeight = 0.5f;
    go.AddComponent<CanvasScreenAdapter>().screenAdapterType = c.type;
    go.SetActive(true);
    EXPECT_EQ(scaler.matchWidthOrHeight, c.match) << c.w << "x" << c.h;
  }
}

TEST_F(ScreenAdapterTest, SafeArea) {
  Info::SetScreenSize({2400, 1000});
  // At a ratio of 2.4 the inset of 66 becomes 110 pixels on both sides: 2400 - 2 * 110 = 2180. At
  // 1600x1000, ratio 1.6, nothing is cut.
  EXPECT_EQ(SafeAreaUtility::GetSafeAreaCustom(66), Rect(110, 0, 2180, 1000));
  Info::SetScreenSize({1600, 1000});
  EXPECT_EQ(SafeAreaUtility::GetSafeAreaCustom(66), Rect(0, 0, 1600, 1000));
  Screen::SetResolution(1600, 1000);
  Screen::SetSafeArea({40, 0, 1520, 1000});
  GameObject& canvas = GameObject::Create<RectTransform>("Canvas");
  canvas.AddComponent<Canvas>();
  auto& scaler = canvas.AddComponent<UI::CanvasScaler>();
  scaler.uiScaleMode = UI::CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler.referenceResolution = {800, 500};
  GameObject& panel = GameObject::Create<RectTransform>("Safe");
  // Kept inactive until the delegate is added; the first fit happens on waking, and its event
  // would otherwise be missed.
  panel.SetActive(false);
  panel.transform()->SetParent(canvas.transform(), false);
  auto& container = panel.AddComponent<SafeAreaContainer>();
  int raised = 0;
  container.OnSafeAreaChange.Add(Engine::Delegate<void()>([&] { ++raised; }));
  panel.SetActive(true);
  auto* rt = static_cast<RectTransform*>(panel.transform());
  EXPECT_EQ(raised, 1);
  // The canvas scale is 1600 / 800 = 2, so the area of 1520x1000 pixels becomes 760x500 units.
  EXPECT_EQ(rt->sizeDelta(), Vector2(760, 500)) << "the safe area in canvas units (scale 2)";
  // This is the middle of the area in canvas units: (40 + 1520 / 2) / 2 = 400 and (1000 / 2) / 2 =
  // 250.
  EXPECT_EQ(rt->anchoredPosition(), Vector2(400, 250));
  // Each value differs by only 0.05 from the area last fitted.
  Screen::SetSafeArea({40.05f, 0.05f, 1519.95f, 999.95f});
  container.CheckScale(1600, 1000);
  EXPECT_EQ(raised, 1) << "within 0.1 pixel of the last fit: nothing";
  scaler.screenMatchMode = UI::CanvasScaler::ScreenMatchMode::Expand;
  // The area changes by far more than 0.1 pixel, so the call gets past the comparison with the
  // last fit and reaches the check of the match mode.
  Screen::SetSafeArea({0, 0, 1600, 1000});
  container.CheckScale(1600, 1000);
  EXPECT_EQ(CountLog(LogType::Error, "SafeAreaContainer仅支持MatchWidthOrHeight模式的Canvas"), 1u);
}

// Built the way a scene document builds it: every rectangle is set while the canvas is still unfitted,
// then the tree wakes up. The panel is fitted after its children were placed, so they must follow it.
TEST_F(ScreenAdapterTest, ChildrenOfTheSafeAreaPanelLandAtTheirAnchors) {
  // The fit cuts canvas units to whole numbers: these areas halve to even sizes, so nothing is cut.
  struct Case {
    const char* what;
    int w, h;
    // In screen pixels, counted from the bottom left: a notch at the top shortens the height (2400
    // - 92 = 2308) and leaves y at 0, while a home bar raises y.
    Rect safe;
    bool scaler;
  } cases[] = {
      {"full screen", 2400, 1080, {0, 0, 2400, 1080}, true},
      {"notch on the left", 2400, 1080, {88, 0, 2312, 1080}, true},
      {"notch on the right", 2400, 1080, {0, 0, 2312, 1080}, true},
      {"notch at the top", 1080, 2400, {0, 0, 1080, 2308}, true},
      {"notch and home bar", 1080, 2400, {0, 36, 1080, 2272}, true},
      // No scaler: the panel is left alone and stretches over the whole canvas.
      {"full screen, no scaler", 2400, 1080, {0, 0, 2400, 1080}, false},
      {"notch on the left, no scaler", 2400, 1080, {88, 0, 2312, 1080}, false},
      {"notch at the top, no scaler", 1080, 2400, {0, 0, 1080, 2308}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Screen and Info each hold a size of their own, so both must be set to the same one.
    Screen::SetResolution(c.w, c.h);
    Screen::SetSafeArea(c.safe);
    Info::SetScreenSize({static_cast<float>(c.w), static_cast<float>(c.h)});
    GameObject& canvas = GameObject::Create<RectTransform>("Canvas");
    canvas.SetActive(false);
    canvas.AddComponent<Canvas>();
    if (c.scaler) {
      auto& scaler = canvas.AddComponent<UI::CanvasScaler>();
      scaler.uiScaleMode = UI::CanvasScaler::ScaleMode::ScaleWithScreenSize;
      scaler.referenceResolution = {c.w / 2.f, c.h / 2.f};  // canvas scale 2
      scaler.matchWidthOrHeight = 1;
    }
    // SetParent gets false so that the local values are kept. A size of zero on stretched anchors
    // means the rectangle fills its anchor area exactly; on a point anchor the size is the
    // rectangle's own.
    auto rect = [&](const char* name, Transform* parent, Vector2 min, Vector2 max, Vector2 pivot, Vector2 size) {
      GameObject& go = GameObject::Create<RectTransform>(name);
      go.transform()->SetParent(parent, false);
      auto* rt = static_cast<RectTransform*>(go.transform());
      rt->SetAnchorMin(min);
      rt->SetAnchorMax(max);
      rt->SetPivot(pivot);
      rt->SetSizeDelta(size);
      return rt;
    };
    RectTransform* panel = rect("SafeArea", canvas.transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    // The canvas is still inactive, so the container does not fit yet; that happens when the tree
    // wakes.
    panel->gameObject()->AddComponent<SafeAreaContainer>();
    RectTransform* bottomLeft = rect("BottomLeft", panel, {0, 0}, {0, 0}, {0, 0}, {100, 50});
    RectTransform* topRight = rect("TopRight", panel, {1, 1}, {1, 1}, {1, 1}, {100, 50});
    RectTransform* title = rect("Title", panel, {0.05f, 0.85f}, {0.6f, 1}, {0.5f, 0.5f}, {0, 0});
    // A grandchild follows its stretched parent too.
    RectTransform* mark = rect("Mark", title, {0, 1}, {0, 1}, {0, 1}, {20, 20});
    canvas.SetActive(true);
    Frames(2);

    // Without a scaler the notch has no effect, and the expected area is the whole screen.
    Rect area = c.scaler ? c.safe : Rect(0, 0, static_cast<float>(c.w), static_cast<float>(c.h));
    float right = area.x + area.width, top = area.y + area.height;
    Vector3 corners[4];
    // GetWorldCorners fills the array from the bottom left clockwise: 0 bottom left, 1 top left, 2
    // top right, 3 bottom right. World units are compared with screen pixels here, to within half
    // a pixel.
    auto expectAt = [&](Vector3 got, float x, float y, const char* which) {
      EXPECT_NEAR(got.x, x, 0.5f) << which;
      EXPECT_NEAR(got.y, y, 0.5f) << which;
    };
    panel->GetWorldCorners(corners);
    expectAt(corners[0], area.x, area.y, "panel bottom-left");
    expectAt(corners[2], right, top, "panel top-right");
    bottomLeft->GetWorldCorners(corners);
    expectAt(corners[0], area.x, area.y, "bottom-left child");
    topRight->GetWorldCorners(corners);
    expectAt(corners[2], right, top, "top-right child");
    title->GetWorldCorners(corners);
    // With the notch on the left this is 88 + 0.05 * 2312 = 203.6. Measured from the full screen
    // it would be 120, so a title that did not follow the panel fails.
    expectAt(corners[1], area.x + 0.05f * area.width, top, "title top-left");
    expectAt(corners[3], area.x + 0.6f * area.width, area.y + 0.85f * area.height, "title bottom-right");
    mark->GetWorldCorners(corners);
    expectAt(corners[1], area.x + 0.05f * area.width, top, "grandchild top-left");
    // Destroyed at once, so the next case does not start with a second canvas in the scene.
    Object::DestroyImmediate(&canvas);
  }
}

}  // namespace
