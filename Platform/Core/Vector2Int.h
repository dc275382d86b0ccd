// 2D vector of integers.
#pragma once

#include "Platform/Reflection/TypeBuilder.h"

namespace Engine {

// A pair of whole numbers handled by value, with member-wise sum, difference and scaling and exact
// equality, all usable in constant expressions; results must fit in an int, as no range is
// checked.
struct Vector2Int {
  int x = 0, y = 0;

  constexpr Vector2Int() = default;
  constexpr Vector2Int(int x_, int y_) : x(x_), y(y_) {}

  constexpr Vector2Int operator+(Vector2Int o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2Int operator-(Vector2Int o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2Int operator*(int s) const { return {x * s, y * s}; }
  constexpr bool operator==(const Vector2Int&) const = default;
};

// Fields registered in Platform/Core/Registration/ValueTypeRegistration.cpp.
LUMEKO_REFLECTABLE(Vector2Int);

}  // namespace Engine
