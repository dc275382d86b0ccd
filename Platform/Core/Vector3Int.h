// 3D vector of integers.
#pragma once

#include "Platform/Reflection/TypeBuilder.h"

namespace Engine {

// Arithmetic is plain int per component, so each result must fit in an int. Equality holds only
// when all three components match.
struct Vector3Int {
  int x = 0, y = 0, z = 0;

  constexpr Vector3Int() = default;
  // With z left out, (3, 4) becomes (3, 4, 0).
  constexpr Vector3Int(int x_, int y_, int z_ = 0) : x(x_), y(y_), z(z_) {}

  constexpr Vector3Int operator+(Vector3Int o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3Int operator-(Vector3Int o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3Int operator*(int s) const { return {x * s, y * s, z * s}; }
  constexpr bool operator==(const Vector3Int&) const = default;
};

// Fields registered in Platform/Core/Registration/ValueTypeRegistration.cpp.
LUMEKO_REFLECTABLE(Vector3Int);

}  // namespace Engine
