// Places its children in a grid of equal cells: cell size, spacing, the corner the first child takes,
// the axis filled first and an optional fixed count of columns or rows.
//
// Flexible: as many cells along a row (start axis horizontal) as fit the width; the group's preferred
// width squares the grid (ceil(sqrt(n)) columns). Fixed column or row count: that many, the other count
// following from the children. Bad values are clamped with a warning: a count below 1 becomes 1, a
// negative cell size 0. Spacing and padding may be negative (cells overlap, or overhang the edge).
#pragma once

#include "Platform/Core/Vector2.h"
#include "Platform/Reflection/TypeBuilder.h"
#include "Platform/UI/Layout/LayoutGroup.h"

namespace Engine::UI {

class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

  Corner startCorner() const { return startCorner_; }
  void SetStartCorner(Corner c);
  Axis startAxis() const { return startAxis_; }
  void SetStartAxis(Axis a);
  Vector2 cellSize() const { return cellSize_; }
  void SetCellSize(Vector2 s);
  Vector2 spacing() const { return spacing_; }
  void SetSpacing(Vector2 s);
  Constraint constraint() const { return constraint_; }
  void SetConstraint(Constraint c);
  int constraintCount() const { return constraintCount_; }
  void SetConstraintCount(int n);

  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;

 protected:
  bool CopyTo(GameObject& target, const CopyMap& map) const override;

 private:
  void SetCellsAlongAxis(int axis);
  Corner startCorner_ = Corner::UpperLeft;
  Axis startAxis_ = Axis::Horizontal;
  Vector2 cellSize_{100, 100};
  Vector2 spacing_{0, 0};
  Constraint constraint_ = Constraint::Flexible;
  int constraintCount_ = 2;
};

LUMEKO_REFLECTABLE(GridLayoutGroup);

}  // namespace Engine::UI
