// Bayazit's convex decomposition: cuts a simple anticlockwise polygon into convex pieces of at most 8
// points, in single precision. Pure functions, no state.
//
// Invariants:
//  - Pieces keep the input's order; no collinear or duplicate point is removed. Indices wrap (At).
//  - Input that is not simple cannot loop forever: a branch that makes no progress (a piece as large as
//    its parent) or passes 64 levels is dropped and logged.
#pragma once

#include <vector>

#include "Platform/Core/Vector2.h"
#include "Platform/Reflection/TypeBuilder.h"

class PolygonDecomposerAPI {
 public:
  using Polygon = std::vector<Engine::Vector2>;

  static std::vector<Polygon> DecomposePolygon(const Polygon& vertices);
  static Engine::Vector2 At(int i, const Polygon& vertices);
  static float Area(Engine::Vector2 a, Engine::Vector2 b, Engine::Vector2 c);
  static float Area(float ax, float ay, float bx, float by, float cx, float cy);
  static bool Left(Engine::Vector2 a, Engine::Vector2 b, Engine::Vector2 c) { return Area(a, b, c) > 0; }
  static bool LeftOn(Engine::Vector2 a, Engine::Vector2 b, Engine::Vector2 c) { return Area(a, b, c) >= 0; }
  static bool Right(Engine::Vector2 a, Engine::Vector2 b, Engine::Vector2 c) { return Area(a, b, c) < 0; }
  static bool RightOn(Engine::Vector2 a, Engine::Vector2 b, Engine::Vector2 c) { return Area(a, b, c) <= 0; }
  static bool Right(int i, const Polygon& vertices);
  static bool Reflex(int i, const Polygon& vertices) { return Right(i, vertices); }
  static float SquareDist(Engine::Vector2 a, Engine::Vector2 b);
  static Polygon Copy(int i, int j, const Polygon& vertices);
  static bool CanSee(int i, int j, const Polygon& vertices);
  // Intersection of the infinite lines p1-p2 and q1-q2; (0, 0) when they are parallel.
  static Engine::Vector2 LineIntersect(Engine::Vector2 p1, Engine::Vector2 p2, Engine::Vector2 q1, Engine::Vector2 q2);
  static bool LineIntersect(Engine::Vector2 point1, Engine::Vector2 point2, Engine::Vector2 point3, Engine::Vector2 point4,
                            bool firstIsSegment, bool secondIsSegment, Engine::Vector2& point);
  static bool LineIntersect(Engine::Vector2 point1, Engine::Vector2 point2, Engine::Vector2 point3, Engine::Vector2 point4,
                            Engine::Vector2& point);
  static bool FloatEquals(float value1, float value2);
  static bool FloatEquals(float value1, float value2, float delta);
  static bool FloatInRange(float value, float min, float max) { return min <= value && value <= max; }

 private:
  static void Decompose(const Polygon& vertices, int depth, std::vector<Polygon>& out);
};
LUMEKO_REFLECTABLE(PolygonDecomposerAPI);
