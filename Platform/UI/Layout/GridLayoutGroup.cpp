// Grid cells: the counts per axis, the sizes the grid reports, and each child's cell.
#include "Platform/UI/Layout/GridLayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "Platform/Core/GameObject.h"
#include "Platform/Core/Registration/ComponentTypes.h"
#include "Platform/Log/Debug.h"
#include "Platform/UI/RectTransform.h"

namespace Engine::UI {

// Lays children out in equal cells. The setters clean their value, store it and call SetDirty. A
// layout pass first reports the wanted width, then sizes the children, then reports the height
// from the width the rectangle has by then, and last places the cells. Both the reporting and the
// placing derive their row and column counts from the constraint, through CeilDiv and
// CellsThatFit, so a change to one must be matched in the other.
LUMEKO_REFLECT(GridLayoutGroup) {
  r.Name("Engine.UI.GridLayoutGroup");
  ComponentConstructor(r);
}

void GridLayoutGroup::SetStartCorner(Corner c) {
  startCorner_ = c;
  SetDirty();
}
void GridLayoutGroup::SetStartAxis(Axis a) {
  startAxis_ = a;
  SetDirty();
}
namespace {
// A size or spacing that is no finite number places every cell at no number: 0 instead, with a warning.
Vector2 Finite(GameObject* go, const char* what, Vector2 v) {
  if (std::isfinite(v.x) && std::isfinite(v.y)) return v;
  Debug::LogWarning("GridLayoutGroup \"" + go->name() + "\": a " + what + " of no finite number (" + std::to_string(v.x) +
                    ", " + std::to_string(v.y) + ") is taken as 0");
  // Judged per component, so a good one survives: (NaN, 20) becomes (0, 20).
  return {std::isfinite(v.x) ? v.x : 0.f, std::isfinite(v.y) ? v.y : 0.f};
}
}  // namespace

void GridLayoutGroup::SetCellSize(Vector2 s) {
  // Must come before the test for negatives: comparisons with NaN are false, so NaN would pass
  // that test.
  s = Finite(gameObject(), "cell size", s);
  if (s.x < 0 || s.y < 0) {
    Debug::LogWarning("GridLayoutGroup \"" + gameObject()->name() + "\": a cell size below 0 (" + std::to_string(s.x) +
                      ", " + std::to_string(s.y) + ") is clamped to 0");
    s = {std::max(0.f, s.x), std::max(0.f, s.y)};
  }
  cellSize_ = s;
  SetDirty();
}
void GridLayoutGroup::SetSpacing(Vector2 s) {
  spacing_ = Finite(gameObject(), "spacing", s);
  SetDirty();
}
void GridLayoutGroup::SetConstraint(Constraint c) {
  constraint_ = c;
  SetDirty();
}
void GridLayoutGroup::SetConstraintCount(int n) {
  // The count is used as a divisor in CeilDiv, so 0 must not be stored.
  if (n < 1) {
    Debug::LogWarning("GridLayoutGroup \"" + gameObject()->name() + "\": a constraint count of " + std::to_string(n) +
                      " is clamped to 1");
    n = 1;
  }
  constraintCount_ = n;
  SetDirty();
}

namespace {
// Rounds up for n of 0 or more and d above 0: 7 children in rows of 3 give 2 + 1 = 3 rows.
int CeilDiv(int n, int d) { return n / d + (n % d > 0 ? 1 : 0); }
// Cells of `cell` with `spacing` between them that fit `space`; the epsilon keeps an exact fit from
// losing a cell to rounding.
int CellsThatFit(float space, float cell, float spacing) {
  // Cells that do not advance fit without limit; this also keeps the division below away from 0.
  if (cell + spacing <= 0) return INT_MAX;
  // n cells have n - 1 gaps, so one spacing is added to the space: 320 with cells of 100 and
  // spacing 10 gives 330 / 110 = 3. A space too small for one cell still yields 1, which keeps the
  // result usable as a divisor.
  double n = std::floor((space + spacing + 0.001) / (cell + spacing));
  return n >= INT_MAX ? INT_MAX : std::max(1, static_cast<int>(n));
}
}  // namespace

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  int n = static_cast<int>(rectChildren().size());
  int minColumns = 1, preferredColumns = 1;
  if (constraint_ == Constraint::FixedColumnCount) {
    minColumns = preferredColumns = constraintCount_;
  } else if (constraint_ == Constraint::FixedRowCount) {
    minColumns = preferredColumns = CeilDiv(n, constraintCount_);
  } else {
    minColumns = 1;
    // 10 children ask for 4 columns, as the root is about 3.16; the min stays at one column.
    preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  }
  float step = cellSize_.x + spacing_.x;
  float pad = static_cast<float>(padding().horizontal());
  // The step counts a spacing after the last column too, so one is taken off: 3 columns of 100
  // with spacing 10 are 330 - 10 = 320, plus padding.
  SetLayoutInputForAxis(pad + step * minColumns - spacing_.x, pad + step * preferredColumns - spacing_.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
  int n = static_cast<int>(rectChildren().size());
  int minRows = 1;
  if (constraint_ == Constraint::FixedColumnCount) {
    minRows = CeilDiv(n, constraintCount_);
  } else if (constraint_ == Constraint::FixedRowCount) {
    minRows = constraintCount_;
  } else {
    RectTransform* rt = rectTransform();
    // Reads the width as it is now, so the horizontal pass has to be finished first. With 250 free
    // and cells of 100 without spacing, 2 fit per row and 5 children need 3 rows.
    float width = rt ? rt->rect().width : 0;
    int perRow = CellsThatFit(width - static_cast<float>(padding().horizontal()), cellSize_.x, spacing_.x);
    minRows = CeilDiv(n, perRow);
  }
  float space = static_cast<float>(padding().vertical()) + (cellSize_.y + spacing_.y) * minRows - spacing_.y;
  SetLayoutInputForAxis(space, space, -1, 1);
}

void GridLayoutGroup::SetLayoutHorizontal() { SetCellsAlongAxis(0); }
void GridLayoutGroup::SetLayoutVertical() { SetCellsAlongAxis(1); }

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
  const auto& children = rectChildren();
  // The horizontal pass sizes the cells; the vertical one, with both sizes known, places them.
  if (axis == 0) {
    for (RectTransform* child : children) {
      // Both anchors sit on one point, the parent's upper left, so they span nothing and the size
      // delta is the whole cell size.
      child->SetAnchorMin({0, 1});
      child->SetAnchorMax({0, 1});
      child->SetSizeDelta(cellSize_);
    }
    return;
  }
  RectTransform* rt = rectTransform();
  // Past this point n is at least 1, which the clamps below need: their upper bound must not fall
  // under 1.
  if (!rt || children.empty()) return;
  int n = static_cast<int>(children.size());
  Rect r = rt->rect();
  int countX = 1, countY = 1;
  if (constraint_ == Constraint::FixedColumnCount) {
    countX = constraintCount_;
    if (n > countX) countY = CeilDiv(n, countX);
  } else if (constraint_ == Constraint::FixedRowCount) {
    countY = constraintCount_;
    if (n > countY) countX = CeilDiv(n, countY);
  } else {
    countX = CellsThatFit(r.width - static_cast<float>(padding().horizontal()), cellSize_.x, spacing_.x);
    countY = CellsThatFit(r.height - static_cast<float>(padding().vertical()), cellSize_.y, spacing_.y);
  }
  // Relies on the numeric values of Corner: the remainder picks right over left, the quotient
  // lower over upper. LowerLeft is 2, giving 0 and 1.
  int cornerX = static_cast<int>(startCorner_) % 2;
  int cornerY = static_cast<int>(startCorner_) / 2;
  int perMainAxis, actualX, actualY;
  if (startAxis_ == Axis::Horizontal) {
    perMainAxis = countX;
    // The block is no larger than the children fill, so alignment works on the used cells: 2
    // children with room for 5 columns count as 2 wide. It also brings an INT_MAX count down to n
    // before sizes are computed from it.
    actualX = std::clamp(countX, 1, n);
    actualY = std::clamp(countY, 1, CeilDiv(n, perMainAxis));
  } else {
    perMainAxis = countY;
    actualY = std::clamp(countY, 1, n);
    actualX = std::clamp(countX, 1, CeilDiv(n, perMainAxis));
  }
  float requiredX = actualX * cellSize_.x + (actualX - 1) * spacing_.x;
  float requiredY = actualY * cellSize_.y + (actualY - 1) * spacing_.y;
  float startX = GetStartOffset(0, requiredX), startY = GetStartOffset(1, requiredY);
  for (int i = 0; i < n; ++i) {
    int x, y;
    if (startAxis_ == Axis::Horizontal) {
      // With 3 per row, child 4 lands in column 1 of row 1; with a vertical start axis the two
      // roles swap.
      x = i % perMainAxis;
      y = i / perMainAxis;
    } else {
      x = i / perMainAxis;
      y = i % perMainAxis;
    }
    // Mirrors the index inside the used block: of 3 columns, column 0 becomes 2, so filling starts
    // at the right edge.
    if (cornerX == 1) x = actualX - 1 - x;
    if (cornerY == 1) y = actualY - 1 - y;
    SetChildAlongAxis(*children[static_cast<std::size_t>(i)], 0, startX + (cellSize_.x + spacing_.x) * x, cellSize_.x);
    SetChildAlongAxis(*children[static_cast<std::size_t>(i)], 1, startY + (cellSize_.y + spacing_.y) * y, cellSize_.y);
  }
}

bool GridLayoutGroup::CopyTo(GameObject& target, const CopyMap&) const {
  auto& c = target.AddComponent<GridLayoutGroup>();
  // The base part is copied by its own helper; the fields here are written directly, bypassing the
  // setters, since the source's values were already cleaned.
  CopyLayoutGroupTo(c);
  c.startCorner_ = startCorner_;
  c.startAxis_ = startAxis_;
  c.cellSize_ = cellSize_;
  c.spacing_ = spacing_;
  c.constraint_ = constraint_;
  c.constraintCount_ = constraintCount_;
  return true;
}

}  // namespace Engine::UI
