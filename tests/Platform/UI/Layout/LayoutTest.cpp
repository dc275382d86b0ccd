// Grid layouts (constraints, corners, axes, alignment), content size fitters over groups, texts and
// images, nested groups, the once-a-frame rebuild and bad values.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Assets/Sprite.h"
#include "Platform/Assets/Texture2D.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Font/Text.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Layout/ContentSizeFitter.h"
#include "Platform/UI/Layout/GridLayoutGroup.h"
#include "Platform/UI/Layout/LayoutRebuilder.h"
#include "Platform/UI/Layout/LayoutUtility.h"
#include "Platform/UI/RectTransform.h"
#include "tests/Support/Frames/EngineFixture.h"

using namespace Engine;
using Engine::UI::ContentSizeFitter;
using Engine::UI::GridLayoutGroup;
using Engine::UI::LayoutRebuilder;
using Corner = GridLayoutGroup::Corner;
using Axis = GridLayoutGroup::Axis;
using Constraint = GridLayoutGroup::Constraint;
using Fit = ContentSizeFitter::FitMode;

namespace {

// The helpers build rectangles and grids and measure where children end up. The member function
// Rect hides the engine type of that name inside the tests, which is why the type is written
// Engine::Rect further down.
class Layout : public Lumeko::Testing::EngineFixture {
 protected:
  RectTransform& Rect(const std::string& name, RectTransform* parent = nullptr, Vector2 size = {100, 100}) {
    GameObject& go = GameObject::Create<RectTransform>(name);
    auto* rt = static_cast<RectTransform*>(go.transform());
    // Passing false keeps the local values instead of preserving the world position, so the size
    // and offsets mean the same under any parent.
    if (parent) rt->SetParent(parent, false);
    rt->SetSizeDelta(size);
    return *rt;
  }
  // A group with `n` children under a canvas.
  GridLayoutGroup& Grid(int n, Vector2 size = {50, 100}) {
    RectTransform& canvas = Rect("Canvas", nullptr, {800, 600});
    canvas.gameObject()->AddComponent<Canvas>();
    RectTransform& group = Rect("Grid", &canvas, size);
    // Cells start at 7x7, a size no test asks of a grid, so a cell that was never laid out is easy
    // to spot. Pointers are appended, so a second grid in one test needs the list cleared first.
    for (int i = 0; i < n; ++i) children_.push_back(&Rect("Cell" + std::to_string(i), &group, {7, 7}));
    return group.gameObject()->AddComponent<GridLayoutGroup>();
  }
  // A fresh engine with five cells of 10x20, spacing 2x3, padding left 1, right 2, top 3, bottom 4, in
  // a 50x100 group; `count` 0 keeps the default count.
  GridLayoutGroup& FiveCells(Constraint constraint, int count) {
    // The reset discards the previous case's objects, so the pointers to them are dropped right
    // after it.
    PlayerLoop::ResetEngine();
    children_.clear();
    GridLayoutGroup& g = Grid(5);
    g.SetCellSize({10, 20});
    g.SetSpacing({2, 3});
    g.SetPadding({1, 2, 3, 4});
    g.SetConstraint(constraint);
    if (count) g.SetConstraintCount(count);
    return g;
  }
  // A child's top-left corner from its parent's top-left corner (x right, y down).
  static Vector2 Offset(const RectTransform& child) {
    Vector3 c[4], p[4];
    child.GetWorldCorners(c);
    static_cast<const RectTransform*>(child.parent())->GetWorldCorners(p);
    // Corner 1 is the top left one. World y points up, so the parent's y minus the child's gives a
    // distance downwards.
    return {c[1].x - p[1].x, p[1].y - c[1].y};
  }
  std::vector<RectTransform*> children_;
};

::testing::AssertionResult Near(Vector2 got, Vector2 want) {
  // A NaN makes these comparisons false, so a broken value is reported as a failure and does not
  // slip through.
  if (std::fabs(got.x - want.x) < 1e-3f && std::fabs(got.y - want.y) < 1e-3f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ") instead of (" << want.x << ", " << want.y << ")";
}

// Five cells (FiveCells): four fit a row, four a column.
TEST_F(Layout, GridPlacesCellsByConstraintCornerAxisAndAlignment) {
  struct Case {
    const char* why;
    Constraint constraint;
    int count;
    Corner corner;
    Axis axis;
    TextAnchor alignment;
    Vector2 first, fifth;  // offsets of children 0 and 4
  };
  // One step is 10 + 2 = 12 across and 20 + 3 = 23 down, starting from the padding at (1, 3). In
  // rows of four the fifth cell opens the second row at y = 3 + 23 = 26; mirrored, the first cell
  // sits in the fourth column at x = 1 + 3 * 12 = 37. For the centred block, 47 - 22 = 25 is spare
  // across and 93 - 66 = 27 down, so it starts at 1 + 12.5 and 3 + 13.5.
  const Case cases[] = {
      {"flexible rows of four", Constraint::Flexible, 0, Corner::UpperLeft, Axis::Horizontal, TextAnchor::UpperLeft, {1, 3}, {1, 26}},
      {"mirrored columns", Constraint::Flexible, 0, Corner::UpperRight, Axis::Horizontal, TextAnchor::UpperLeft, {37, 3}, {37, 26}},
      {"mirrored rows: two used", Constraint::Flexible, 0, Corner::LowerLeft, Axis::Horizontal, TextAnchor::UpperLeft, {1, 26}, {1, 3}},
      {"columns first", Constraint::Flexible, 0, Corner::UpperLeft, Axis::Vertical, TextAnchor::UpperLeft, {1, 3}, {13, 3}},
      {"two columns", Constraint::FixedColumnCount, 2, Corner::UpperLeft, Axis::Horizontal, TextAnchor::UpperLeft, {1, 3}, {1, 49}},
      {"two rows, columns first", Constraint::FixedRowCount, 2, Corner::UpperLeft, Axis::Vertical, TextAnchor::UpperLeft, {1, 3}, {25, 3}},
      {"two columns from the lower right, columns first", Constraint::FixedColumnCount, 2, Corner::LowerRight, Axis::Vertical,
       TextAnchor::UpperLeft, {13, 49}, {1, 26}},
      {"centred block of 22x66", Constraint::FixedColumnCount, 2, Corner::UpperLeft, Axis::Horizontal, TextAnchor::MiddleCenter,
       {13.5f, 16.5f}, {13.5f, 62.5f}},
      {"lower-right block", Constraint::FixedColumnCount, 2, Corner::UpperLeft, Axis::Horizontal, TextAnchor::LowerRight,
       {26, 30}, {26, 76}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    GridLayoutGroup& g = FiveCells(c.constraint, c.count);
    g.SetStartCorner(c.corner);
    g.SetStartAxis(c.axis);
    g.SetChildAlignment(c.alignment);
    Frames(1);
    EXPECT_TRUE(Near(Offset(*children_[0]), c.first));
    EXPECT_TRUE(Near(Offset(*children_[4]), c.fifth));
    // The fifth cell began at 7x7, so this size can only have come from the group.
    EXPECT_TRUE(Near(children_[4]->rect().size(), {10, 20})) << "each cell is sized";
  }
}

TEST_F(Layout, GridReportsItsSizes) {
  struct Case {
    const char* why;
    Constraint constraint;
    int count;
    // A flexible grid needs one column at least, 3 + 10 = 13, and prefers three for five cells, 3
    // + 30 + 4 = 37. Its height follows the real width: four to a row makes two rows, 7 + 40 + 3 =
    // 50. Two fixed columns need three rows, 7 + 60 + 6 = 73.
    float minWidth, preferredWidth, preferredHeight;
  };
  // FiveCells: padding horizontal 3, vertical 7, 50 wide.
  const Case cases[] = {
      {"flexible: a square grid is preferred, rows follow the width", Constraint::Flexible, 0, 13, 37, 50},
      {"two columns", Constraint::FixedColumnCount, 2, 25, 25, 73},
      {"two rows", Constraint::FixedRowCount, 2, 37, 37, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    GridLayoutGroup& g = FiveCells(c.constraint, c.count);
    // An immediate rebuild computes the sizes without running a frame.
    LayoutRebuilder::ForceRebuildLayoutImmediate(g.rectTransform());
    EXPECT_FLOAT_EQ(g.minWidth(), c.minWidth);
    EXPECT_FLOAT_EQ(g.preferredWidth(), c.preferredWidth);
    EXPECT_FLOAT_EQ(g.preferredHeight(), c.preferredHeight);
  }
}

// Sizes are computed children first and rectangles set parents first: a fitted list of grids whose
// cells are grids of their own.
TEST_F(Layout, FittersOverNestedGroups) {
  RectTransform& canvas = Rect("Canvas", nullptr, {800, 600});
  canvas.gameObject()->AddComponent<Canvas>();
  // The list starts at 5x5, so the size checked later has to come from the fitter.
  RectTransform& list = Rect("List", &canvas, {5, 5});
  auto& outer = list.gameObject()->AddComponent<GridLayoutGroup>();
  outer.SetConstraint(Constraint::FixedColumnCount);
  outer.SetConstraintCount(1);
  outer.SetCellSize({100, 100});
  outer.SetSpacing({0, 10});
  auto& fit = list.gameObject()->AddComponent<ContentSizeFitter>();
  fit.SetHorizontalFit(Fit::PreferredSize);
  fit.SetVerticalFit(Fit::PreferredSize);
  std::vector<RectTransform*> inner;
  for (int i = 0; i < 3; ++i) {
    RectTransform& cell = Rect("Cell" + std::to_string(i), &list, {20, 20});
    auto& g = cell.gameObject()->AddComponent<GridLayoutGroup>();
    g.SetCellSize({10, 10});
    g.SetChildAlignment(TextAnchor::MiddleCenter);
    inner.push_back(&Rect("Dot", &cell, {1, 1}));
  }
  Frames(1);
  // Three cells of 100 and two gaps of 10 make 320, and the third cell starts two steps of 110
  // down, at 220.
  EXPECT_TRUE(Near(list.rect().size(), {100, 320})) << "three cells and two gaps";
  EXPECT_TRUE(Near(Offset(*static_cast<RectTransform*>(inner[2]->parent())), {0, 220}));
  // The inner grid centres in the 100x100 its parent gave it in this same rebuild, not in its own 20x20.
  EXPECT_TRUE(Near(Offset(*inner[2]), {45, 45}));

  // Minimum size: a flexible grid's minimum is one column.
  outer.SetConstraint(Constraint::Flexible);
  fit.SetHorizontalFit(Fit::MinSize);
  fit.SetVerticalFit(Fit::Unconstrained);
  Frames(1);
  EXPECT_FLOAT_EQ(list.rect().width, 100);
  EXPECT_FLOAT_EQ(list.rect().height, 320) << "an unconstrained axis is left as it was";
}

TEST_F(Layout, FittersTakeTextAndImageSizes) {
  RectTransform& canvas = Rect("Canvas", nullptr, {800, 600});
  canvas.gameObject()->AddComponent<Canvas>();

  RectTransform& label = Rect("Label", &canvas, {5, 5});
  auto& text = label.gameObject()->AddComponent<UI::Text>();
  text.SetText("Hello layout");
  text.fontSize = 20;
  auto& fit = label.gameObject()->AddComponent<ContentSizeFitter>();
  fit.SetHorizontalFit(Fit::PreferredSize);
  fit.SetVerticalFit(Fit::PreferredSize);
  Frames(1);
  // Without a real text width, the equalities below could pass on empty measurements.
  ASSERT_GT(text.preferredWidth(), 50);
  EXPECT_FLOAT_EQ(label.rect().width, text.preferredWidth());
  EXPECT_FLOAT_EQ(label.rect().height, text.preferredHeight());
  float before = label.rect().width;
  text.SetText("Hello layout, longer now");
  Frames(1);
  EXPECT_GT(label.rect().width, before) << "a text change refits without being marked";

  auto texture = std::make_shared<Assets::Texture2D>("t", 64, 32, std::vector<std::uint8_t>(64 * 32 * 4, 255));
  struct Case {
    const char* why;
    float ppu, canvasPpu;
    UI::ImageType type;
    Vector2 want;
  };
  // The preferred size is the pixel size divided by the sprite's pixels per unit and multiplied by
  // the canvas's: 64 / 200 * 100 = 32, and 64 / 100 * 50 = 32. A sliced image asks for its borders
  // alone, left plus right and bottom plus top.
  const Case cases[] = {
      {"pixels at 100 per unit on a canvas of 100", 100, 100, UI::ImageType::Simple, {64, 32}},
      {"a denser sprite is smaller", 200, 100, UI::ImageType::Simple, {32, 16}},
      {"a canvas of 50 units per pixel halves it", 100, 50, UI::ImageType::Simple, {32, 16}},
      {"sliced: only the border", 100, 100, UI::ImageType::Sliced, {4 + 8, 2 + 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    canvas.gameObject()->GetComponent<Canvas>()->referencePixelsPerUnit = c.canvasPpu;
    // Each case adds a new picture to the same canvas; earlier ones stay there but are not looked
    // at again.
    RectTransform& pic = Rect("Picture", &canvas, {5, 5});
    auto& image = pic.gameObject()->AddComponent<UI::Image>();
    image.type = c.type;
    image.SetSprite(std::make_shared<Assets::Sprite>("s", texture, Engine::Rect{0, 0, 64, 32}, Vector2{0.5f, 0.5f}, c.ppu,
                                                     Vector4{4, 2, 8, 6}));
    auto& f = pic.gameObject()->AddComponent<ContentSizeFitter>();
    f.SetHorizontalFit(Fit::PreferredSize);
    f.SetVerticalFit(Fit::PreferredSize);
    Frames(1);
    EXPECT_TRUE(Near(pic.rect().size(), c.want));
    image.SetSprite(nullptr);
    Frames(1);
    EXPECT_TRUE(Near(pic.rect().size(), {0, 0})) << "no sprite, no size";
  }
}

TEST_F(Layout, RebuildsOnceAFrameAndOnlyWhenSomethingChanged) {
  GridLayoutGroup& g = Grid(3, {100, 100});
  // The first frame settles the initial layout, so the count taken next is a steady baseline.
  Frames(1);
  std::size_t count = LayoutRebuilder::rebuildCount();
  Frames(3);
  EXPECT_EQ(LayoutRebuilder::rebuildCount(), count) << "nothing changed";

  // Five marks on one child and two setters on the group all land in the same frame.
  for (int i = 0; i < 5; ++i) LayoutRebuilder::MarkLayoutForRebuild(children_[0]);
  g.SetCellSize({30, 30});
  g.SetSpacing({1, 1});
  Frames(1);
  EXPECT_EQ(LayoutRebuilder::rebuildCount(), count + 1) << "marks from the group and its children make one rebuild";
  EXPECT_TRUE(Near(Offset(*children_[1]), {31, 0}));

  // A child added or hidden, or the group resized, relayouts without a mark.
  RectTransform& extra = Rect("Extra", nullptr, {3, 3});
  extra.SetParent(g.rectTransform(), false);
  Frames(1);
  // Three cells and two gaps take 92 of the 100; a fourth would need 123, so the new child wraps
  // to the second row at y = 31.
  EXPECT_TRUE(Near(Offset(extra), {0, 31})) << "three cells of 30 fit a row of 100";
  // An inactive child gives up its place, so the third cell moves into the second column at x =
  // 31.
  children_[1]->gameObject()->SetActive(false);
  Frames(1);
  EXPECT_TRUE(Near(Offset(*children_[2]), {31, 0}));
  g.rectTransform()->SetSizeDelta({200, 100});
  Frames(1);
  // With the second cell hidden, this child is third in the row: 2 * 31 = 62.
  EXPECT_TRUE(Near(Offset(extra), {62, 0}));
  // The four rebuilds are the marked change, the added child, the hidden child and the resize.
  EXPECT_EQ(LayoutRebuilder::rebuildCount(), count + 4);

  // A disabled group places nothing.
  g.SetEnabled(false);
  // An active group would put this cell back to 30x30.
  children_[0]->SetSizeDelta({7, 7});
  Frames(2);
  EXPECT_TRUE(Near(children_[0]->rect().size(), {7, 7}));
}

TEST_F(Layout, BadValuesAreClampedOrTolerated) {
  GridLayoutGroup& g = Grid(4);
  for (int count : {0, -3}) {
    g.SetConstraint(Constraint::FixedColumnCount);
    g.SetConstraintCount(count);
    EXPECT_EQ(g.constraintCount(), 1);
    Frames(1);
    // Three default cells of 100 lie above the fourth. A fixed column count ignores that the group
    // is just 50 wide and 100 high.
    EXPECT_TRUE(Near(Offset(*children_[3]), {0, 300})) << "one column of 100x100 cells";
  }
  EXPECT_EQ(CountLog(LogType::Warning, "constraint count of 0 is clamped to 1"), 1u);
  EXPECT_EQ(CountLog(LogType::Warning, "constraint count of -3 is clamped to 1"), 1u);

  g.SetCellSize({-10, 5});
  // Each axis is clamped on its own: -10 becomes 0 while the valid 5 is kept.
  EXPECT_TRUE(Near(g.cellSize(), {0, 5}));
  EXPECT_EQ(CountLog(LogType::Warning, "cell size below 0"), 1u);

  // Cells that do not advance (size plus spacing at or below 0) in a flexible grid, negative padding,
  // an empty fitted group: finite results, no hang.
  struct Case {
    const char* why;
    Vector2 cell, spacing;
    RectOffset padding;
  };
  // Size plus spacing is 0 in the first two cases and 10 - 30 = -20 in the third, so a count of
  // how many cells fit has no sensible divisor. A NaN is not less than 0, so a plain "below 0"
  // check would let it by.
  const Case cases[] = {
      {"zero cells", {0, 0}, {0, 0}, {}},
      {"spacing cancels the cell", {10, 10}, {-10, -10}, {}},
      {"spacing beyond the cell", {10, 10}, {-30, -30}, {}},
      {"negative padding", {10, 10}, {2, 2}, {-20, -20, -20, -20}},
      {"cells of no number", {NAN, NAN}, {2, 2}, {}},
      {"infinite cells", {INFINITY, INFINITY}, {2, 2}, {}},
      {"spacing of no number", {10, 10}, {NAN, NAN}, {}},
      {"infinite spacing", {10, 10}, {-INFINITY, INFINITY}, {}},
  };
  g.SetConstraint(Constraint::Flexible);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    g.SetCellSize(c.cell);
    g.SetSpacing(c.spacing);
    g.SetPadding(c.padding);
    Frames(1);
    for (RectTransform* child : children_) {
      Vector2 o = Offset(*child), size = child->rect().size();
      EXPECT_TRUE(std::isfinite(o.x) && std::isfinite(o.y) && std::isfinite(size.x) && std::isfinite(size.y))
          << o.x << ", " << o.y << " sized " << size.x << ", " << size.y;
    }
    // The frame has already placed the cells; the direct rebuild refreshes the reported sizes
    // before they are read. Comparing with 0 also catches a NaN, since that comparison is false.
    LayoutRebuilder::ForceRebuildLayoutImmediate(g.rectTransform());
    EXPECT_GE(g.preferredWidth(), 0);
    EXPECT_GE(g.preferredHeight(), 0);
  }

  // This group has neither children nor a canvas above it, and is still laid out by the frame.
  RectTransform& empty = Rect("Empty", nullptr, {40, 40});
  auto& eg = empty.gameObject()->AddComponent<GridLayoutGroup>();
  eg.SetSpacing({5, 5});
  auto& fit = empty.gameObject()->AddComponent<ContentSizeFitter>();
  fit.SetHorizontalFit(Fit::PreferredSize);
  fit.SetVerticalFit(Fit::PreferredSize);
  Frames(1);
  EXPECT_TRUE(Near(empty.rect().size(), {100, 0})) << "one column is its least width; no rows: spacing alone would make it -5";

  // Null is accepted by both calls; the test passes here simply by getting through them.
  LayoutRebuilder::ForceRebuildLayoutImmediate(nullptr);
  LayoutRebuilder::MarkLayoutForRebuild(nullptr);
}

}  // namespace
