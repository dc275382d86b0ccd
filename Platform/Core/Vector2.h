// 2D vector of floats, as scripts and scene data see it.
#pragma once

#include "Platform/Reflection/TypeBuilder.h"

#include <cmath>

namespace Engine {

// A plain value pair whose operators build new vectors, except += and -=, which assign the result
// of + or - back to the object. Equality holds when two vectors are less than about 1e-5 apart, so
// it is not transitive and does not suit hashing.
struct Vector2 {
  float x = 0, y = 0;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  static constexpr Vector2 zero() { return {0, 0}; }
  static constexpr Vector2 one() { return {1, 1}; }

  float magnitude() const { return std::sqrt(x * x + y * y); }
  constexpr float sqrMagnitude() const { return x * x + y * y; }
  Vector2 normalized() const {
    float m = magnitude();
    // Lengths of 1e-5 or less give the zero vector, which avoids dividing by zero; (3, 4) has
    // length 5 and gives (0.6, 0.8).
    return m > 1e-5f ? Vector2{x / m, y / m} : Vector2{};
  }
  static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
  static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    // Clamping keeps the result between a and b: t = 1.5 counts as 1, t = -0.2 as 0.
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }

  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vector2& operator+=(Vector2 o) { return *this = *this + o; }
  constexpr Vector2& operator-=(Vector2 o) { return *this = *this - o; }
  // Lets the scalar stand on the left, which a member operator cannot do.
  friend constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }
  // Approximate equality, as the engine compares vectors.
  bool operator==(Vector2 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
};

// Fields registered in Platform/Core/Registration/ValueTypeRegistration.cpp.
LUMEKO_REFLECTABLE(Vector2);

}  // namespace Engine
