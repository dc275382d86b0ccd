// A clipping vertex: a single-precision position and, for a crossing, where it lies along the subject
// edge (crossA) and the clip edge (crossB), 0 at the edge's start and 1 at its end.
#pragma once

#include <string>
#include <utility>

#include "GameEngine/Modules/External/Slicer2D/IntersectionType.h"
#include "Platform/Reflection/TypeBuilder.h"

namespace Lumeko::Modules::External::Slice2D {

struct Vector2D {
  float x = 0, y = 0;
  float crossA = 0, crossB = 0;
  std::string name;  // the clipping leaves it empty
  IntersectionType type = IntersectionType::NONE;

  Vector2D() = default;
  Vector2D(float x_, float y_, float crossA_, float crossB_, std::string name_, IntersectionType type_)
      : x(x_), y(y_), crossA(crossA_), crossB(crossB_), name(std::move(name_)), type(type_) {}

  // The differences of x and y; the rest is reset.
  Vector2D operator-(const Vector2D& o) const { return {x - o.x, y - o.y, 0, 0, {}, IntersectionType::NONE}; }
  float sqrMagnitude() const { return x * x + y * y; }
};
LUMEKO_REFLECTABLE(Vector2D);

}  // namespace Lumeko::Modules::External::Slice2D
