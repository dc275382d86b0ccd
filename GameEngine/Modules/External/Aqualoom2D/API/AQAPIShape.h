// Shapes, shared by every world. Vertex arrays are {n, x0, y0, ...}; one whose n is negative or runs past
// its end is refused here, before the module reads it.
// Forwards to liquidfundll's export of the same name; with the module or an export missing, every call
// gives 0 or the empty buffer of its layout.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/Core/Vector2.h"
#include "Platform/NativePhysics/LiquidFunApi.h"

class AQAPIShape {
 public:
  static LfHandle GetPolygonShapeDef(const std::vector<float>& vertices);
  static LfHandle GetCircleShapeDef(float radius, float x, float y);
  static LfHandle GetEdgeShapeDef(float x1, float y1, float x2, float y2);
  static LfHandle GetChainShapeDef(const std::vector<float>& vertices, bool isLoop);
  static void ReleaseShape(LfHandle shape);
  // f: x, y.
  static const float* GetPolyShapeCentroid(LfHandle shape);
  static Engine::Vector2 GetPolygonShapeCentroid(LfHandle shape);
};
