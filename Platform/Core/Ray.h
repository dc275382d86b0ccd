// A ray: an origin and a unit direction (3D), or the same in the plane (2D).
#pragma once

#include "Platform/Core/Vector2.h"
#include "Platform/Core/Vector3.h"

namespace Engine {

struct Ray {
  Vector3 origin;
  Vector3 direction{0, 0, 1};

  constexpr Ray() = default;
  Ray(Vector3 o, Vector3 d) : origin(o), direction(d.normalized()) {}
  constexpr Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct Ray2D {
  Vector2 origin;
  Vector2 direction{1, 0};

  constexpr Ray2D() = default;
  Ray2D(Vector2 o, Vector2 d) : origin(o), direction(d.normalized()) {}
  constexpr Vector2 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace Engine
