// Axis-aligned rectangle of integers.
#pragma once

#include "Platform/Reflection/TypeBuilder.h"

#include "Platform/Core/Vector2Int.h"

namespace Engine {

// Stores one corner and a size and computes the far edges on each call, so changing x also moves
// xMax.
struct RectInt {
  int x = 0, y = 0, width = 0, height = 0;

  constexpr RectInt() = default;
  constexpr RectInt(int x_, int y_, int w, int h) : x(x_), y(y_), width(w), height(h) {}

  constexpr int xMin() const { return x; }
  constexpr int yMin() const { return y; }
  constexpr int xMax() const { return x + width; }
  constexpr int yMax() const { return y + height; }
  constexpr Vector2Int position() const { return {x, y}; }
  constexpr Vector2Int size() const { return {width, height}; }
  // Half-open on both axes: RectInt(0, 0, 2, 2) contains (1, 1) but not (2, 1), and a zero or
  // negative width or height contains nothing.
  constexpr bool Contains(Vector2Int p) const { return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax(); }
  constexpr bool operator==(const RectInt&) const = default;
};

// Fields registered in Platform/Core/Registration/ValueTypeRegistration.cpp.
LUMEKO_REFLECTABLE(RectInt);

}  // namespace Engine
