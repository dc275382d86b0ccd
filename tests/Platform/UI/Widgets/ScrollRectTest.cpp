// Scroll views under the scripted pointer at a fixed step of 1/60 s: drags and rubber-banding, inertia,
// elastic return and clamping at exact positions (from the motion laws: velocity times
// decelerationRate^dt per frame, the critically damped spring of `elasticity` seconds), wheel scrolling,
// normalized positions, scrollbars, a list of buttons, and the viewport's clipping of draws and hits.
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/UI/RectMask2D.h"
#include "Platform/UI/Widgets/Button.h"
#include "Platform/UI/Widgets/ScrollRect.h"
#include "Platform/UI/Widgets/Slider.h"
#include "tests/Platform/UI/Widgets/WidgetFixture.h"

namespace {

using namespace Engine;
using namespace Engine::UI;

// Tests build a view with MakeView, move the pointer or set a speed, run frames and read the
// content's height through Y. The view spans 860 to 1060 across the screen and 440 to 640 up it,
// so offsets given to C within 100 of the centre hit it.
class Scroll : public Lumeko::Testing::WidgetFixture {
 protected:
  // A 200 x 200 view at the centre (y 440 to 640) over 200 x 1000 content hung from its top.
  ScrollRect& MakeView() {
    RectTransform& root = Box("scroll", {}, {200, 200});
    RectTransform& view = Box("viewport", {}, {0, 0}, root.gameObject());
    Stretch(view);
    content = &Box("content", {}, {0, 1000}, view.gameObject(), false);
    // Anchors and pivot at the top edge make the anchored y the distance scrolled: 0 shows the
    // top, and 1000 - 200 = 800 shows the bottom. A negative y means the content is pulled down
    // past its top. The width comes from the anchors, so a size of 0 gives the full 200.
    content->SetAnchorMin({0, 1});
    content->SetAnchorMax({1, 1});
    content->SetPivot({0.5f, 1});
    content->SetAnchoredPosition({0, 0});
    auto& s = root.gameObject()->AddComponent<ScrollRect>();
    s.SetContent(content);
    s.SetViewport(&view);
    s.horizontal = false;
    s.onValueChanged.AddListener([this](Vector2 p) { positions.push_back(p.y); });
    return s;
  }
  float Y() const { return content->anchoredPosition().y; }
  RectTransform* content = nullptr;
  // The normalized vertical position from each change event, in order: 1 at the top, 0 at the
  // bottom.
  std::vector<float> positions;
};

TEST_F(Scroll, DragMovesTheContentWithThePointerAfterTheThreshold) {
  ScrollRect& s = MakeView();
  s.inertia = false;
  Run({{'p', C()}, {'m', C(0, 5)}});
  EXPECT_EQ(Y(), 0) << "under the drag threshold";
  // The drag begins at 10, once past the threshold, and the distance is counted from there and not
  // from the press: 110 - 10 = 100.
  Run({{'m', C(0, 10)}, {'m', C(0, 110)}});
  EXPECT_FLOAT_EQ(Y(), 100) << "from where the drag began";
  Run({{'m', C(0, 60)}, {'r', C(0, 60)}});
  EXPECT_FLOAT_EQ(Y(), 50);
  Frames(3);
  EXPECT_FLOAT_EQ(Y(), 50) << "no inertia";
}

TEST_F(Scroll, PulledPastTheTopTheContentIsRubberBandedThenSpringsBack) {
  ScrollRect& s = MakeView();
  // The drag starts at -10, so the last move pulls 100 px past the top. In the formula below 100 *
  // 0.55 / 200 + 1 is 1.275, 1 - 1 / 1.275 is 0.21569, and times 200 that gives 43.137.
  Run({{'p', C()}, {'m', C(0, -10)}, {'m', C(0, -110)}});
  // 100 px past the edge of a 200 px view shows (1 - 1 / (100 * 0.55 / 200 + 1)) * 200 of it.
  EXPECT_NEAR(Y(), -43.1373f, 1e-3);
  s.StopMovement();
  content->SetAnchoredPosition({0, -50});
  Run({{'r', C(0, -110)}});
  // Frames run during the release, and the spring acts in them. Stopping and placing the content
  // again gives the exact start the table assumes: -50 at no speed.
  s.StopMovement();
  content->SetAnchoredPosition({0, -50});
  // Released 50 px down with no speed: the spring of 0.1 s at 1/60 s steps.
  const std::pair<int, float> expected[] = {{1, -47.777f}, {2, -42.7996f}, {3, -36.8071f},
                                            {6, -20.3214f}, {10, -7.7428f}, {20, -0.4895f}};
  // The frame numbers count from the release and are not reset between entries, so going from 3 to
  // 6 runs three more frames. With a spring time of 0.1 s the rate is 2 / 0.1 = 20 per second, and
  // the first step keeps about (1 + 1/3) * e^(-1/3) = 0.955 of the 50, near 47.8.
  int frame = 0;
  float last = Y();
  for (auto [at, y] : expected) {
    while (frame < at) {
      Frames(1);
      ++frame;
      EXPECT_GE(Y(), last) << "moves back up, never past the edge";
      EXPECT_LE(Y(), 0);
      last = Y();
    }
    EXPECT_NEAR(Y(), y, 2e-3) << "frame " << at;
  }
}

TEST_F(Scroll, InertiaDeceleratesByTheRatePerSecondAndStops) {
  struct Row {
    ScrollRect::MovementType type;
    float speed;
    std::vector<std::pair<int, float>> at;  // frame, position
  };
  using M = ScrollRect::MovementType;
  // The speed decays before it moves the content: 1000 * 0.135^(1/60) is 967.18 px/s, a step of
  // 16.1196 in frame 1. By frame 206 it is down to about 1 px/s and the content halts at 590.5863,
  // where decay without a cut-off would creep on to about 591.09. The clamped row would travel far
  // more than the 700 px left and stops at 800. The unrestricted row mirrors the first and stays
  // beyond the top, with no spring to pull it back.
  const Row rows[] = {
      {M::Elastic, 1000, {{1, 116.1196f}, {2, 131.7101f}, {10, 239.3551f}, {60, 524.796f}, {206, 590.5863f}, {300, 590.5863f}}},
      {M::Clamped, 5000, {{60, 800}, {61, 800}}},
      {M::Unrestricted, -1000, {{1, 83.8804f}, {300, -390.5863f}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.type));
    ScrollRect& s = MakeView();
    s.movementType = row.type;
    content->SetAnchoredPosition({0, 100});
    // One frame passes at rest, so that frame 1 in the table is the first one with speed.
    Frames(1);
    s.SetVelocity({0, row.speed});
    int frame = 0;
    for (auto [at, y] : row.at) {
      while (frame < at) {
        Frames(1);
        ++frame;
      }
      EXPECT_NEAR(Y(), y, 2e-3) << "frame " << at;
    }
    // The next row makes its view in the same place, so the old one is removed first.
    Object::DestroyImmediate(s.gameObject());
  }
}

// Settings a script writes as it likes: the content never goes to no number, and the view scrolls
// again once the settings are sound.
TEST_F(Scroll, SettingsOfNoFiniteNumberLeaveTheContentWhereItIs) {
  struct Case {
    const char* why;
    float sensitivity, deceleration, elasticity, speed;
  } cases[] = {
      {"wheel sensitivity of no number", NAN, 0.135f, 0.1f, 0},
      {"infinite wheel sensitivity", INFINITY, 0.135f, 0.1f, 0},
      {"deceleration of no number", 1, NAN, 0.1f, 1000},
      {"negative deceleration", 1, -1, 0.1f, 1000},
      {"velocity of no number", 1, 0.135f, 0.1f, NAN},
  };
  // Each case runs in two parts: five frames with the bad setting, after which the position must
  // still be a number, then sound settings, after which the wheel must work. The second part
  // catches a bad value kept somewhere inside the view.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ScrollRect& s = MakeView();
    content->SetAnchoredPosition({0, 100});
    s.scrollSensitivity = c.sensitivity;
    s.decelerationRate = c.deceleration;
    s.elasticity = c.elasticity;
    Frames(1);
    s.SetVelocity({0, c.speed});
    // The pointer has to be over the view for the wheel to reach it; this is the centre of the
    // screen.
    ScriptedPointer::MoveTo({960, 540});
    ScriptedPointer::Scroll({0, -1});
    Frames(5);
    EXPECT_TRUE(std::isfinite(Y())) << Y();
    s.scrollSensitivity = 20;
    s.decelerationRate = 0.135f;
    s.elasticity = 0.1f;
    // The speed is cleared along with the settings, since a speed that is not a number would not
    // decay to rest.
    s.SetVelocity({});
    Frames(1);
    float before = Y();
    ScriptedPointer::Scroll({0, -1});
    Frames(1);
    EXPECT_GT(Y(), before) << "the wheel scrolls on";
    Object::DestroyImmediate(s.gameObject());
  }
}

TEST_F(Scroll, ReleasedWhileMovingItCoasts) {
  ScrollRect& s = MakeView();
  Run({{'p', C()}, {'m', C(0, 10)}});
  // Each move runs as its own step, so the pointer advances 10 px per frame of 1/60 s, which is
  // 600 px/s. The moves end at 110, which is 100 from the start of the drag at 10.
  for (int i = 1; i <= 10; ++i) Run({{'m', C(0, 10 + 10.f * i)}});
  EXPECT_FLOAT_EQ(Y(), 100);
  Run({{'r', C(0, 110)}});
  float released = Y();
  EXPECT_GT(s.velocity().y, 300) << "about 600 px/s after ten frames of 10 px";
  // From 600 px/s, half a second of decay covers about 186 px, so the 100 asked for leaves room
  // for a lower speed at release.
  Frames(30);
  EXPECT_GT(Y(), released + 100);
}

TEST_F(Scroll, WheelNormalizedPositionsScrollbarAndEvents) {
  ScrollRect& s = MakeView();
  s.movementType = ScrollRect::MovementType::Clamped;
  s.scrollSensitivity = 20;
  RectTransform& track = Box("vbar", {150, 0}, {20, 200});
  RectTransform& area = Box("area", {}, {0, 0}, track.gameObject(), false);
  Stretch(area);
  RectTransform& handle = Box("handle", {}, {0, 0}, area.gameObject());
  auto& bar = track.gameObject()->AddComponent<Scrollbar>();
  bar.SetHandleRect(&handle);
  // With this direction a bar value of 1 is at the top, the same sense as the view's normalized
  // position, so the two can be compared directly.
  bar.SetDirection(Scrollbar::Direction::BottomToTop);
  s.SetVerticalScrollbar(&bar);
  Frames(1);
  EXPECT_FLOAT_EQ(s.verticalNormalizedPosition(), 1) << "the top shows";
  // The handle's size is the share of the content in view: 200 / 1000.
  EXPECT_FLOAT_EQ(bar.size(), 0.2f);
  EXPECT_FLOAT_EQ(bar.value(), 1);

  ScriptedPointer::MoveTo(C());
  ScriptedPointer::Scroll({0, -3});  // the wheel down three notches
  Frames(1);
  // Three notches at 20 px each; turning the wheel down raises the content.
  EXPECT_FLOAT_EQ(Y(), 60);
  // Ten notches up would be 200 px, from 60 to -140, so the clamp has to hold it at 0.
  ScriptedPointer::Scroll({0, 10});
  Frames(1);
  EXPECT_FLOAT_EQ(Y(), 0) << "clamped at the top";

  s.SetVerticalNormalizedPosition(0);
  EXPECT_FLOAT_EQ(Y(), 800);
  Frames(1);
  // The content moves as soon as the position is set, but the bar is read after a frame has run.
  EXPECT_FLOAT_EQ(bar.value(), 0);
  // The scrollbar moves the view.
  bar.SetValue(0.25f);
  // A value of 0.25 leaves three quarters of the 800 px range scrolled, which is 600, and it
  // applies without waiting for a frame.
  EXPECT_FLOAT_EQ(Y(), 600);
  Frames(1);
  // The first 1 comes from the opening frame, and 0.925 is 1 - 60 / 800 after the wheel. Setting
  // the bar gives one event, not a second one from the view and the bar answering each other.
  EXPECT_EQ(positions, (std::vector<float>{1, 0.925f, 1, 0, 0.25f}));
  // Every event came after the frame's changes, once per frame that changed something.
  Frames(3);
  EXPECT_EQ(positions.size(), 5u);
}

TEST_F(Scroll, AListOfButtonsClicksOnATapAndScrollsOnADrag) {
  ScrollRect& s = MakeView();
  s.inertia = false;
  for (int i = 0; i < 10; ++i) {
    RectTransform& cell = Box("cell" + std::to_string(i), {0, -50.f - 100 * i}, {200, 100}, content->gameObject());
    cell.SetAnchorMin({0.5f, 1});
    cell.SetAnchorMax({0.5f, 1});
    // The position is measured from the anchors, so it is set again after they move to the top
    // centre of the content. Cell 0 then covers the first 100 px, cell 1 the next, and so on.
    cell.SetAnchoredPosition({0, -50.f - 100 * i});
    auto& b = cell.gameObject()->AddComponent<Button>();
    b.onClick.AddListener([this, i] { events.push_back("cell" + std::to_string(i)); });
  }
  Run({{'p', C(0, 50)}, {'r', C(0, 50)}});
  EXPECT_EQ(events, (std::vector<std::string>{"cell0"}));
  // The press lands on cell 1, and the drag carries that cell up with the pointer, so the release
  // is over it as well. Without the cancelled press this would count as a click.
  Run({{'p', C(0, -50)}, {'m', C(0, -40)}, {'m', C(0, 60)}, {'r', C(0, 60)}});
  EXPECT_EQ(events.size(), 1u) << "the drag went to the view, the press was cancelled";
  EXPECT_FLOAT_EQ(Y(), 100);
  Run({{'p', C(0, 50)}, {'r', C(0, 50)}});
  EXPECT_EQ(events.back(), "cell1") << "cell 1 moved up under the pointer";
  // Cell 3 lies below the viewport (y 240 to 340 on screen): it is clipped away and takes no press.
  Run({{'p', C(0, -250)}, {'r', C(0, -250)}});
  EXPECT_EQ(events.size(), 2u);
  DrawGeometry g;
  // With the content 100 px up, child 4 spans 240 to 340 on screen, wholly below the viewport's
  // bottom edge at 440, so there is nothing to draw. Child 2 spans 440 to 540 and fits inside.
  EXPECT_FALSE(content->GetChild(4)->gameObject()->GetComponent<Image>()->DrawnGeometry(g));
  g.Clear();
  ASSERT_TRUE(content->GetChild(2)->gameObject()->GetComponent<Image>()->DrawnGeometry(g));
  for (const DrawVertex& v : g.vertices) {
    EXPECT_GE(v.position.y, 440 - 1e-3);
    EXPECT_LE(v.position.y, 640 + 1e-3);
  }
}

TEST_F(Scroll, MasksCutTrianglesAtTheirEdgesAndNest) {
  RectTransform& outer = Box("outer", {}, {200, 200}, nullptr, false);  // x 860..1060, y 440..640
  outer.gameObject()->AddComponent<RectMask2D>();
  RectTransform& inner = Box("inner", {100, 0}, {200, 200}, outer.gameObject(), false);  // x 960..1160
  inner.gameObject()->AddComponent<RectMask2D>();
  RectTransform& pic = Box("pic", {0, 100}, {200, 200}, inner.gameObject());  // x 960..1160, y 540..740
  auto* image = pic.gameObject()->GetComponent<Image>();
  DrawGeometry g;
  ASSERT_TRUE(image->DrawnGeometry(g));
  // The limits start beyond the values they will meet, so the first vertex replaces them. For
  // texture coordinates, which run from 0 to 1, starting at 1 and 0 is enough.
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f, minU = 1, maxV = 0;
  for (const DrawVertex& v : g.vertices) {
    minX = std::min(minX, v.position.x), maxX = std::max(maxX, v.position.x);
    minY = std::min(minY, v.position.y), maxY = std::max(maxY, v.position.y);
    minU = std::min(minU, v.uv.x), maxV = std::max(maxV, v.uv.y);
  }
  // What shows is the overlap of both masks and the picture: x from the inner mask's 960 to the
  // outer's 1060, y from the picture's 540 to the masks' 640. That is the lower half of its 200 px
  // height, so v ends at 0.5, while the uncut left edge keeps u at 0.
  EXPECT_FLOAT_EQ(minX, 960);
  EXPECT_FLOAT_EQ(maxX, 1060);
  EXPECT_FLOAT_EQ(minY, 540);
  EXPECT_FLOAT_EQ(maxY, 640);
  EXPECT_FLOAT_EQ(maxV, 0.5f) << "texture coordinates are cut with the triangles";
  EXPECT_FLOAT_EQ(minU, 0);
  // (1000, 600) is inside both masks. (1100, 600) is inside the inner one alone, so switching the
  // outer mask off is what makes it visible.
  EXPECT_TRUE(RectMask2D::IsVisible(pic, {1000, 600, 0}));
  EXPECT_FALSE(RectMask2D::IsVisible(pic, {1100, 600, 0})) << "outside the outer mask";
  outer.gameObject()->GetComponent<RectMask2D>()->SetEnabled(false);
  EXPECT_TRUE(RectMask2D::IsVisible(pic, {1100, 600, 0}));
}

// Which masks clip follows them being made, copied, disabled and destroyed, not only the first look.
TEST_F(Scroll, MasksClipWhileTheyLiveAndOnlyWhenTheFirstOnTheirObjectIsEnabled) {
  RectTransform& view = Box("view", {}, {200, 200}, nullptr, false);  // x 860..1060, y 440..640
  auto pic = [&](const char* name, Vector2 at, GameObject* parent) -> Image& {
    return *Box(name, at, {100, 100}, parent).gameObject()->GetComponent<Image>();
  };
  Image& inside = pic("inside", {0, 0}, view.gameObject());
  Image& across = pic("across", {80, 0}, view.gameObject());     // x 990..1090: cut at 1060
  Image& outside = pic("outside", {300, 0}, view.gameObject());  // x 1210..1310: wholly beyond the right edge
  // Returns whether anything is drawn and passes back the rightmost x. With no vertices maxX stays
  // at -1e9, so a value from an earlier call cannot slip through.
  auto drawn = [](const Image& image, float& maxX) {
    DrawGeometry g;
    bool has = image.DrawnGeometry(g);
    maxX = -1e9f;
    for (const DrawVertex& v : g.vertices) maxX = std::max(maxX, v.position.x);
    return has;
  };
  float maxX = 0;
  ASSERT_TRUE(drawn(across, maxX));
  EXPECT_FLOAT_EQ(maxX, 1090) << "no mask yet";

  auto* mask = &view.gameObject()->AddComponent<RectMask2D>();
  // This image spans 910 to 1010, inside the mask, and must come through uncut.
  EXPECT_TRUE(drawn(inside, maxX));
  EXPECT_FLOAT_EQ(maxX, 1010);
  ASSERT_TRUE(drawn(across, maxX));
  EXPECT_FLOAT_EQ(maxX, 1060);
  DrawGeometry g;
  EXPECT_FALSE(outside.DrawnGeometry(g));
  EXPECT_TRUE(g.vertices.empty() && g.indices.empty()) << "nothing of a graphic wholly outside is left";

  // A copy of the list brings its own mask, which clips the copy's graphics.
  GameObject& copy = Object::Instantiate(*view.gameObject(), view.parent());
  // Child 2 of the copy matches the image made third, the one wholly outside, so a copy without a
  // working mask would draw it.
  EXPECT_FALSE(copy.transform()->GetChild(2)->gameObject()->GetComponent<Image>()->DrawnGeometry(g));

  // A second, enabled mask behind a disabled first one does not clip, as GetComponent finds the first.
  view.gameObject()->AddComponent<RectMask2D>();
  mask->SetEnabled(false);
  ASSERT_TRUE(drawn(across, maxX));
  EXPECT_FLOAT_EQ(maxX, 1090);
  // The first mask is enabled again before it is destroyed, so the clipping at 1060 afterwards
  // must come from the second one taking its place.
  mask->SetEnabled(true);
  Object::DestroyImmediate(mask);  // the second mask is now the first
  ASSERT_TRUE(drawn(across, maxX));
  EXPECT_FLOAT_EQ(maxX, 1060);
  // This removes the last mask on the view. The copy still has masks of its own, and they must not
  // affect the graphics here.
  Object::DestroyImmediate(view.gameObject()->GetComponent<RectMask2D>());
  ASSERT_TRUE(drawn(outside, maxX));
  EXPECT_FLOAT_EQ(maxX, 1310) << "a destroyed mask clips no more";
  EXPECT_TRUE(RectMask2D::IsVisible(*outside.rectTransform(), {1250, 540, 0}));
}

TEST_F(Scroll, MissingContentOrViewportWarnsOnce) {
  RectTransform& root = Box("lonely", {}, {200, 200});
  auto& s = root.gameObject()->AddComponent<ScrollRect>();
  // The drag, the wheel, the idle frames and the set position each give the view an occasion to
  // miss its content, yet the warning may appear once in all.
  Run({{'p', C()}, {'m', C(0, 50)}, {'r', C(0, 50)}});
  ScriptedPointer::Scroll({0, 1});
  Frames(3);
  s.SetVerticalNormalizedPosition(0.5f);
  EXPECT_EQ(CountLog(LogType::Warning, "\"lonely\" has no content"), 1u);
  RectTransform& c = Box("c", {}, {200, 400}, root.gameObject(), false);
  // Content alone is not enough: the missing viewport gets its own warning, again once over
  // several frames.
  s.SetContent(&c);
  Frames(2);
  EXPECT_EQ(CountLog(LogType::Warning, "\"lonely\" has no viewport"), 1u);
}

TEST_F(Scroll, APressAfterASliderDragUsesTheDragThresholdAgain) {
  ScrollRect& s = MakeView();
  s.inertia = false;
  RectTransform& sliderRect = Box("slider", {0, 300}, {200, 20});
  sliderRect.gameObject()->AddComponent<Slider>();
  // The slider lies 300 above the centre, clear of the view, so this whole drag belongs to it.
  Run({{'p', C(0, 300)}, {'m', C(10, 300)}, {'r', C(10, 300)}});
  // Both moves stay under the threshold of an ordinary press. Had the slider's setting carried
  // over, the content would have followed the pointer, and with inertia off nothing else can move
  // it.
  Run({{'p', C()}, {'m', C(0, 5)}, {'m', C(0, 8)}});
  EXPECT_EQ(Y(), 0) << "a slider turns the threshold off for its own press only";
}

}  // namespace
