// Fills closed paths into triangles with GLU's tessellator, even-odd (a region inside an odd number of
// paths is filled, so holes are paths too). No GL context is needed; an edge-flag callback makes the
// tessellator give plain triangles only (no fans or strips). libGLU is opened on first use.
//
// Invariants: only x and y are looked at (the tessellator's normal is +z, so triangles come out
// anticlockwise); each output vertex is an input point or a crossing the tessellator made, and every
// one is used by a triangle. A path of fewer than 3 points adds nothing.
#pragma once

#include <vector>

#include "Platform/Input/TriangleList.h"

namespace Engine {

class PolygonTessellator {
 public:
  // Empty, with an error logged, when libGLU cannot be opened or the tessellator reports an error.
  static TriangleList FillEvenOdd(const std::vector<std::vector<Vector3>>& paths);
};

}  // namespace Engine
