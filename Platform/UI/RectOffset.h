// Paddings of a rectangle in whole pixels (layout groups, tweened offsets).
#pragma once

namespace Engine {

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
  bool operator==(const RectOffset&) const = default;
};

}  // namespace Engine
