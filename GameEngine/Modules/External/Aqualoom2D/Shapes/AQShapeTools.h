// Outline tools shared by fixtures and particle groups: regular outlines, in-place moves and turns,
// the transform into world orientation relative to the object, the vertex array, and the outline tests.
#pragma once

#include <vector>

#include "Platform/Core/Transform.h"
#include "Platform/Core/Vector2.h"
#include "Platform/Core/Vector3.h"
#include "Platform/NativePhysics/LiquidFunApi.h"
#include "Platform/Reflection/TypeBuilder.h"

class AQShapeTools {
 public:
  using Points = std::vector<Engine::Vector3>;

  // Anticlockwise from the top-left corner.
  static Points MakeBoxPoints(Engine::Vector2 size);
  // 3 to 8 sides (clamped, with an error).
  static Points makePolyPoints(int sides, float r);
  static Points MakeEdgePoints();
  static void OffsetPoints(Engine::Vector2 offset, Points& points);
  static void RotatePoints(Points& points, float angle, Engine::Vector3 centre);
  static void ChangeRadius(float diff, Points& points, Engine::Vector3 centre);
  // The transform's local-to-world mapping of each (x, y, 0), minus `position`.
  static Points TransformPoints(const Engine::Transform& transform, Engine::Vector3 position, const Points& points);
  // {n, x0, y0, ...}.
  static std::vector<float> GetfloatArray(const Points& points);
  static LfHandle Initialise(const Points& points);
  static bool CheckComplex(const Points& points);
  static bool CheckAntiClockwise(const Points& points);
  static bool CheckConvex(const Points& points);
  static bool DoLinesIntersect(Engine::Vector3 a1, Engine::Vector3 a2, Engine::Vector3 b1, Engine::Vector3 b2);
  static bool IsCrossProductPos(Engine::Vector3 p, Engine::Vector3 q, Engine::Vector3 r);
  static Points Vec2listToVec3Array(const std::vector<Engine::Vector2>& points);
  static Points Vec2ArrayToVec3Array(const std::vector<Engine::Vector2>& points) { return Vec2listToVec3Array(points); }
};
LUMEKO_REFLECTABLE(AQShapeTools);
