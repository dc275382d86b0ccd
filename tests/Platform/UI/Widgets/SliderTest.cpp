// Sliders and scrollbars under the scripted pointer: values from presses and drags in every direction,
// clamping and whole numbers, the fill and handle they move, paging, and events in order.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Platform/UI/Widgets/Scrollbar.h"
#include "Platform/UI/Widgets/Slider.h"
#include "tests/Platform/UI/Widgets/WidgetFixture.h"

namespace {

using namespace Engine;
using namespace Engine::UI;

// Puts sliders and scrollbars on a 200 px track around the screen centre, so expected values
// follow from pixel arithmetic: a slider's value is the distance from x 860 divided by 200. Tests
// feed in pointer steps or call the setters, then compare the value, the anchors of the moved
// rectangles and the logged changes. Both factories connect the rectangles before adding the
// listener, so building a widget leaves `events` empty. The scrollbar tests use a fixture of their
// own, where the handle takes up part of the track.
class Sliders : public Lumeko::Testing::WidgetFixture {
 protected:
  // A 200 x 20 slider at the centre (x 860 to 1060): a fill area and a handle slide area over it.
  Slider& MakeSlider(bool withHandle = true) {
    RectTransform& root = Box("slider", {}, {200, 20});
    RectTransform& fillArea = Box("fill area", {}, {0, 0}, root.gameObject(), false);
    Stretch(fillArea);
    RectTransform& fill = Box("fill", {}, {0, 0}, fillArea.gameObject());
    auto& s = root.gameObject()->AddComponent<Slider>();
    s.SetFillRect(&fill);
    if (withHandle) {
      RectTransform& area = Box("handle area", {}, {0, 0}, root.gameObject(), false);
      Stretch(area);
      RectTransform& handle = Box("handle", {}, {20, 20}, area.gameObject());
      // Height 0 is relative to the anchors: the slider spreads them over the full height, so the
      // handle ends up as tall as its area and 20 px wide.
      handle.SetSizeDelta({20, 0});
      s.SetHandleRect(&handle);
    }
    // `std::to_string` writes six decimals and five characters are kept, so 0.25 logs as "0.250"
    // and -5 as "-5.00".
    s.onValueChanged.AddListener([this](float v) { events.push_back(std::to_string(v).substr(0, 5)); });
    return s;
  }
};

TEST_F(Sliders, PressAndDragTable) {
  struct Row {
    const char* what;
    Slider::Direction direction;
    float min, max;
    bool whole;
    std::vector<Step> steps;
    float value;
    std::vector<std::string> events;
  };
  using D = Slider::Direction;
  // C(-50, 0) is x 910, 50 of 200 px along: 0.25, or 0.75 from the right, or -5 in -10 to 10.
  // C(-46, 0) gives 54 / 200 * 10 = 2.7, rounded to 3. In the vertical row 150 of 200 px gives
  // 0.75, and the 5 px sideways play no part.
  const Row rows[] = {
      {"a press jumps to the pointer", D::LeftToRight, 0, 1, false, {{'p', C(-50, 0)}}, 0.25f, {"0.250"}},
      {"a drag follows it", D::LeftToRight, 0, 1, false, {{'p', C(-50, 0)}, {'m', C(50, 0)}, {'r', C(50, 0)}}, 0.75f,
       {"0.250", "0.750"}},
      {"past the end: the maximum", D::LeftToRight, 0, 1, false, {{'p', C()}, {'m', C(400, 0)}}, 1, {"0.500", "1.000"}},
      {"right to left", D::RightToLeft, 0, 1, false, {{'p', C(-50, 0)}}, 0.75f, {"0.750"}},
      {"whole numbers round", D::LeftToRight, 0, 10, true, {{'p', C(-46, 0)}}, 3, {"3.000"}},
      {"a range below zero", D::LeftToRight, -10, 10, false, {{'p', C(-50, 0)}}, -5, {"-5.00"}},
      {"vertical: bottom to top reads y", D::BottomToTop, 0, 1, false, {{'p', C(5, 50)}}, 0.75f, {"0.750"}},
      {"released off it keeps the value", D::LeftToRight, 0, 1, false, {{'p', C(50, 0)}, {'r', C(50, 300)}}, 0.75f,
       {"0.750"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Slider& s = MakeSlider();
    // Width and height trade places, so the vertical track is also 200 px long, y 440 to 640.
    if (row.direction == D::BottomToTop) static_cast<RectTransform*>(s.transform())->SetSizeDelta({20, 200});
    s.SetDirection(row.direction);
    s.SetMinValue(row.min);
    s.SetMaxValue(row.max);
    s.SetWholeNumbers(row.whole);
    // Starting at the minimum keeps the handle at the track's start, away from the presses in the
    // table; a press on the handle would not jump.
    s.SetValueWithoutNotify(row.min);
    // Drops whatever the range setters above reported.
    events.clear();
    Run(row.steps);
    EXPECT_FLOAT_EQ(s.value(), row.value);
    EXPECT_EQ(events, row.events);
    // Several rows end with the pointer still down; this lets go before the slider is destroyed,
    // and the clear below drops any change it causes.
    Run({{'r', {5, 5}}});
    Object::DestroyImmediate(s.gameObject());
    events.clear();
  }
}

TEST_F(Sliders, FillAndHandleFollowTheValue) {
  Slider& s = MakeSlider();
  s.SetValue(0.25f);
  EXPECT_EQ(s.fillRect()->anchorMin(), (Vector2{0, 0}));
  // The fill spans from the track's start to the value, while the handle's two anchors meet at the
  // value.
  EXPECT_EQ(s.fillRect()->anchorMax(), (Vector2{0.25f, 1}));
  EXPECT_EQ(s.handleRect()->anchorMin(), (Vector2{0.25f, 0}));
  EXPECT_EQ(s.handleRect()->anchorMax(), (Vector2{0.25f, 1}));
  s.SetDirection(Slider::Direction::RightToLeft);
  // Reversed, the fill runs from 1 - 0.25 = 0.75 to the right end, with no frame needed in
  // between.
  EXPECT_EQ(s.fillRect()->anchorMin(), (Vector2{0.75f, 0}));
  EXPECT_EQ(s.fillRect()->anchorMax(), (Vector2{1, 1}));
  // The handle's middle sits at 25% of the track: x 860 + 50.
  s.SetDirection(Slider::Direction::LeftToRight);
  Vector3 corners[4];
  s.handleRect()->GetWorldCorners(corners);
  // Corners 0 and 2 lie diagonally opposite, so their mean is the middle.
  EXPECT_FLOAT_EQ((corners[0].x + corners[2].x) / 2, 910);
}

TEST_F(Sliders, GrabbingTheHandleDoesNotJump) {
  Slider& s = MakeSlider();
  s.SetValue(0.5f);  // handle centred at 960, 20 wide
  events.clear();
  // x 966 is on the handle but 6 px right of its middle; a jump would give 0.53.
  Run({{'p', C(6, 0)}});
  EXPECT_FLOAT_EQ(s.value(), 0.5f) << "pressed on the handle, off its middle";
  Run({{'m', C(46, 0)}});
  // The 6 px grip is kept: the pointer at 1006 puts the middle at 1000, and 140 / 200 = 0.7.
  EXPECT_FLOAT_EQ(s.value(), 0.7f);
}

TEST_F(Sliders, ScriptValuesAreClampedAndChecked) {
  Slider& s = MakeSlider();
  events.clear();
  struct Row {
    float set, value;
  };
  // NaN becomes the minimum and infinity the maximum. Each row differs from the value before it,
  // so each logs one event.
  const Row rows[] = {{5, 1}, {-3, 0}, {0.5f, 0.5f}, {std::numeric_limits<float>::quiet_NaN(), 0},
                      {std::numeric_limits<float>::infinity(), 1}};
  for (const Row& row : rows) {
    s.SetValue(row.set);
    EXPECT_FLOAT_EQ(s.value(), row.value) << row.set;
  }
  EXPECT_EQ(events, (std::vector<std::string>{"1.000", "0.000", "0.500", "0.000", "1.000"}));
  s.SetValue(1);
  EXPECT_EQ(events.size(), 5u) << "no event without a change";
  // A narrower range clamps the value in it and says so.
  s.SetMaxValue(0.4f);
  EXPECT_FLOAT_EQ(s.value(), 0.4f);
  EXPECT_EQ(events.back(), "0.400");
  s.SetMaxValue(std::numeric_limits<float>::quiet_NaN());
  // A NaN maximum is refused and the old one stays.
  EXPECT_FLOAT_EQ(s.maxValue(), 0.4f);
  // Minimum and maximum are now equal, where a plain division by the range would be 0 / 0.
  s.SetMinValue(0.4f);
  EXPECT_FLOAT_EQ(s.normalizedValue(), 0) << "an empty range";
}

TEST_F(Sliders, DisabledOrWithoutRectanglesItStillWorksFromValues) {
  Slider& s = MakeSlider();
  s.SetInteractable(false);
  events.clear();
  Run({{'p', C(50, 0)}, {'m', C(80, 0)}});
  EXPECT_FLOAT_EQ(s.value(), 0);
  EXPECT_TRUE(events.empty());
  // Frees the pointer for the second half.
  Run({{'r', C()}});

  GameObject& bare = *Box("bare", {0, 200}, {200, 20}).gameObject();
  auto& b = bare.AddComponent<Slider>();
  b.SetValue(0.3f);
  // Going inactive and active again enables the slider a second time, which must neither lose the
  // value nor repeat the warning.
  bare.SetActive(false);
  bare.SetActive(true);
  EXPECT_FLOAT_EQ(b.value(), 0.3f);
  Run({{'p', C(0, 200)}, {'r', C(0, 200)}});
  EXPECT_EQ(CountLog(LogType::Warning, "\"bare\" has no fill or handle rectangle"), 1u);
}

// A handle of size s takes s * 200 px, so the value runs over the remaining (1 - s) * 200 px.
class Scrollbars : public Lumeko::Testing::WidgetFixture {
 protected:
  // A 200 x 20 track at the centre with a handle of `size` in its sliding area.
  Scrollbar& MakeBar(float size) {
    RectTransform& root = Box("bar", {}, {200, 20});
    RectTransform& area = Box("area", {}, {0, 0}, root.gameObject(), false);
    Stretch(area);
    // Its own size is zero because its extent comes from the anchors the scrollbar sets.
    RectTransform& handle = Box("handle", {}, {0, 0}, area.gameObject());
    auto& bar = root.gameObject()->AddComponent<Scrollbar>();
    bar.SetHandleRect(&handle);
    bar.SetSize(size);
    bar.onValueChanged.AddListener([this](float v) { events.push_back(std::to_string(v).substr(0, 5)); });
    return bar;
  }
};

TEST_F(Scrollbars, DraggingTheHandleMovesTheValueByTheFreeTrack) {
  Scrollbar& bar = MakeBar(0.2f);  // handle x 860 to 900, free track 160 px
  // Grabbed at its middle, x 880, and moved 80 px: 80 / 160 = 0.5.
  Run({{'p', C(-80, 0)}, {'m', C(0, 0)}});
  EXPECT_FLOAT_EQ(bar.value(), 0.5f);
  Run({{'m', C(300, 0)}, {'r', C(300, 0)}});
  EXPECT_FLOAT_EQ(bar.value(), 1);
  EXPECT_EQ(events, (std::vector<std::string>{"0.500", "1.000"}));
  Vector3 corners[4];
  bar.handleRect()->GetWorldCorners(corners);
  // At value 1 the 40 px handle ends flush with the track, 1060 - 40 = 1020.
  EXPECT_FLOAT_EQ(corners[0].x, 1020);
  EXPECT_FLOAT_EQ(corners[2].x, 1060);
  bar.SetDirection(Scrollbar::Direction::RightToLeft);
  bar.handleRect()->GetWorldCorners(corners);
  EXPECT_FLOAT_EQ(corners[0].x, 860) << "reversed, value 1 is the left end";
}

TEST_F(Scrollbars, APressOnTheTrackPagesTowardThePointerEachFrameWhileHeld) {
  Scrollbar& bar = MakeBar(0.25f);
  // The handle is 50 px long and x 1050 lies beyond it until value 1, where it covers 1010 to
  // 1060. Each held frame pages by 0.25.
  Run({{'p', C(90, 0)}});
  EXPECT_FLOAT_EQ(bar.value(), 0.25f);
  Frames(1);
  EXPECT_FLOAT_EQ(bar.value(), 0.5f);
  // Two of these frames reach 1; the other three show that it rests there.
  Frames(5);
  EXPECT_FLOAT_EQ(bar.value(), 1) << "stops once the handle is under the pointer";
  Run({{'r', C(90, 0)}, {'p', C(-90, 0)}, {'r', C(-90, 0)}});
  EXPECT_FLOAT_EQ(bar.value(), 0.75f) << "released: one page";
}

TEST_F(Scrollbars, StepsSizeAndClamping) {
  Scrollbar& bar = MakeBar(0.2f);
  bar.SetNumberOfSteps(5);
  struct Row {
    float set, value;
  };
  // Five steps leave multiples of 1/4: 0.3 * 4 = 1.2 goes to 1, and 0.4 * 4 = 1.6 goes to 2.
  for (const Row& row : {Row{0.3f, 0.25f}, Row{0.4f, 0.5f}, Row{2, 1}, Row{-1, 0},
                         Row{std::numeric_limits<float>::quiet_NaN(), 0}}) {
    bar.SetValue(row.set);
    EXPECT_FLOAT_EQ(bar.value(), row.value) << row.set;
  }
  // Four events for five rows: NaN gives 0, which the value already was.
  EXPECT_EQ(events, (std::vector<std::string>{"0.250", "0.500", "1.000", "0.000"}));
  bar.SetNumberOfSteps(40);
  EXPECT_EQ(bar.numberOfSteps(), 11);
  bar.SetSize(3);
  EXPECT_FLOAT_EQ(bar.size(), 1);
}

}  // namespace
