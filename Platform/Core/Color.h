// RGBA colour of floats in 0..1.
#pragma once

#include "Platform/Reflection/TypeBuilder.h"

namespace Engine {

// Channel-wise arithmetic that treats alpha like the other three; results are not clamped, so sums
// and differences can leave 0..1.
struct Color {
  float r = 0, g = 0, b = 0, a = 0;

  // Gives alpha 0, equal to clear(), while the three-argument constructor gives alpha 1.
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }

  static constexpr Color Lerp(Color x, Color y, float t) {
    // Keeps the blend between x and y: t = 1.5 becomes 1. A NaN fails both tests and reaches every
    // channel.
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  // Alpha is subtracted too: white() - black() is {1, 1, 1, 0}.
  constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  // Compares floats exactly, so a rounding difference makes colours unequal.
  constexpr bool operator==(const Color&) const = default;
};

// Fields registered in Platform/Core/Registration/ValueTypeRegistration.cpp.
LUMEKO_REFLECTABLE(Color);

}  // namespace Engine
