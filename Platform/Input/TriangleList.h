// Triangles as plain data: vertices and, per triangle, three indices into them (anticlockwise seen
// from +z). What a mesh takes as its vertices and triangles.
#pragma once

#include <vector>

#include "Platform/Core/Vector3.h"

namespace Engine {

struct TriangleList {
  std::vector<Vector3> vertices;
  std::vector<int> triangles;
};

}  // namespace Engine
