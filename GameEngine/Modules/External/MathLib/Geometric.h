// Polygon predicates of slicing: points on segments, proper segment crossings, point in polygon,
// polygon relations, area and order. Polygons are closed implicitly (the last point joins the first);
// only x and y are looked at.
//
// Invariants:
//  - Every comparison is exact, on single-precision arithmetic as written (no fused multiply-add: the
//    folder is built with -ffp-contract=off), so a point exactly on an edge is on it, and a touch, an
//    end point on the other segment or a collinear overlap is never a crossing.
//  - The tests that take a polygon by non-const reference make it anticlockwise in place first
//    (AQShapeTools::CheckAntiClockwise: a zero signed sum counts as clockwise and is reversed), and
//    leave it so whatever they answer.
#pragma once

#include <vector>

#include "GameEngine/Modules/External/MathLib/PointWithPoly.h"
#include "GameEngine/Modules/External/MathLib/PolyOrder.h"
#include "GameEngine/Modules/External/MathLib/PolyWithPoly.h"
#include "Platform/Core/Vector3.h"
#include "Platform/Reflection/TypeBuilder.h"

namespace Lumeko::Modules::External::MathLib {

class Geometric {
 public:
  using Polygon = std::vector<Engine::Vector3>;

  // Half the absolute shoelace sum.
  static float PolyArea(const Polygon& poly);
  // From the vertex of largest x (the first on ties); throws ArgumentException for an empty polygon.
  static PolyOrder GetPolyOrder(const Polygon& poly);
  static bool PointInLine(Engine::Vector3 point, Engine::Vector3 pt1, Engine::Vector3 pt2);
  // d1 = (p2 - p1) x (q1 - p1), d2 with q2; e1 = (q2 - q1) x (p1 - q1), e2 with p2: d1 d2 < 0 and
  // e1 e2 < 0. Inline: the clipping runs it for every edge pair.
  static bool LineLine(Engine::Vector3 p1, Engine::Vector3 p2, Engine::Vector3 q1, Engine::Vector3 q2) {
    float rx = p2.x - p1.x, ry = p2.y - p1.y;
    float d1 = rx * (q1.y - p1.y) - ry * (q1.x - p1.x);
    float d2 = rx * (q2.y - p1.y) - ry * (q2.x - p1.x);
    if (!(d1 * d2 < 0)) return false;
    float sx = q2.x - q1.x, sy = q2.y - q1.y;
    float e1 = sx * (p1.y - q1.y) - sy * (p1.x - q1.x);
    float e2 = sx * (p2.y - q1.y) - sy * (p2.x - q1.x);
    return e1 * e2 < 0;
  }
  static bool LinePoly(Engine::Vector3 a1, Engine::Vector3 a2, const Polygon& poly);
  // A ray to (x + 10000, y): a vertex on it counts where the boundary passes through, twice at a peak
  // and not at a valley; horizontal edges on it never count.
  static PointWithPoly PointInPoly(Engine::Vector3 point, Polygon& poly);
  static bool PolyPoly(Polygon& poly1, Polygon& poly2);
  // Every vertex of poly2 strictly inside poly1 (an empty poly2 is contained).
  static bool PolyInPoly(Polygon& poly1, Polygon& poly2);
  static PolyWithPoly GetPolyRelationShip(Polygon& poly1, Polygon& poly2);
  // The crossing point of the two lines when the segments cross properly, else (-100000, -100000, 0).
  static Engine::Vector3 GetIntersectLineLine(Engine::Vector3 p1, Engine::Vector3 p2, Engine::Vector3 q1,
                                              Engine::Vector3 q2);

  // Reverses `poly` in place unless it is anticlockwise.
  static void MakeAntiClockwise(Polygon& poly);
};
LUMEKO_REFLECTABLE(Geometric);

}  // namespace Lumeko::Modules::External::MathLib
