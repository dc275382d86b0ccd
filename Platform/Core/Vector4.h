// 4D vector of floats.
#pragma once

#include "Platform/Reflection/TypeBuilder.h"

namespace Engine {

// Equality is the defaulted float comparison of all four members, exact and without tolerance: a
// NaN component makes a value unequal even to itself, while 0.0 equals -0.0.
struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;

  constexpr Vector4() = default;
  // Omitted trailing components become zero, so (1, 2) gives (1, 2, 0, 0).
  constexpr Vector4(float x_, float y_, float z_ = 0, float w_ = 0) : x(x_), y(y_), z(z_), w(w_) {}

  constexpr Vector4 operator+(Vector4 o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
  constexpr Vector4 operator-(Vector4 o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
  constexpr Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
  constexpr bool operator==(const Vector4&) const = default;
};

// Fields registered in Platform/Core/Registration/ValueTypeRegistration.cpp.
LUMEKO_REFLECTABLE(Vector4);

}  // namespace Engine
