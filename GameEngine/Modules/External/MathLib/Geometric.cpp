/*
 * Classifies points, segments and polygons against each other in the xy plane. The relation tests
 * build on one another: GetPolyRelationShip asks PolyPoly first and PolyInPoly after it, both sort
 * vertices with PointInPoly, and that rests on PointInLine for contact and LineLine for proper
 * crossings. Nothing is kept between calls, but the relation tests may reverse the caller's
 * polygons, so a caller that needs its point order must pass a copy.
 */
#include "GameEngine/Modules/External/MathLib/Geometric.h"

#include <algorithm>
#include <cmath>

#include "GameEngine/Modules/External/Aqualoom2D/Shapes/AQShapeTools.h"
#include "Platform/Reflection/Reflect.h"
#include "Platform/Text/ArgumentException.h"

namespace Lumeko::Modules::External::MathLib {

using Engine::Vector3;

// Reversal also changes which point comes first: (a, b, c) becomes (c, b, a), so an index taken
// before the call may name another point after it.
void Geometric::MakeAntiClockwise(Polygon& poly) {
  if (!AQShapeTools::CheckAntiClockwise(poly)) std::reverse(poly.begin(), poly.end());
}

// The signed sum is positive or negative by vertex order, and fabs removes that. For (0,0), (2,0),
// (2,1), (0,1) the terms are 0, 2, 2, 0, giving area 2. An empty polygon gives 0.
float Geometric::PolyArea(const Polygon& poly) {
  float sum = 0;
  std::size_t n = poly.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vector3& a = poly[i];
    const Vector3& b = poly[(i + 1) % n];
    sum += a.x * b.y - a.y * b.x;
  }
  return std::fabs(sum) / 2;
}

PolyOrder Geometric::GetPolyOrder(const Polygon& poly) {
  if (poly.empty()) throw Engine::ArgumentException("GetPolyOrder needs at least one point", "poly");
  // A vertex of largest x cannot be a dent in a simple polygon, so the turn there is the turn of
  // the whole outline.
  std::size_t n = poly.size(), best = 0;
  for (std::size_t i = 1; i < n; ++i)
    if (poly[i].x > poly[best].x) best = i;
  const Vector3& cur = poly[best];
  // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero when best is
  // 0.
  const Vector3& prev = poly[(best + n - 1) % n];
  const Vector3& next = poly[(best + 1) % n];
  float ax = cur.x - prev.x, ay = cur.y - prev.y;
  float bx = next.x - cur.x, by = next.y - cur.y;
  // For (0,0), (2,0), (0,2) the turn at (2,0) is 2*2 - 0*(-2) = 4, so COUNTERCLOCKWISE. A zero
  // turn, as with a single point, gives the same answer.
  return ax * by - ay * bx >= 0 ? PolyOrder::COUNTERCLOCKWISE : PolyOrder::CLOCKWISE;
}

// The box tests limit the infinite line to the segment; the cross product then demands exact
// collinearity. When pt1 equals pt2, only that very point passes.
bool Geometric::PointInLine(Vector3 point, Vector3 pt1, Vector3 pt2) {
  if (point.x < std::min(pt1.x, pt2.x) || point.x > std::max(pt1.x, pt2.x)) return false;
  if (point.y < std::min(pt1.y, pt2.y) || point.y > std::max(pt1.y, pt2.y)) return false;
  return (point.y - pt1.y) * (pt2.x - pt1.x) - (point.x - pt1.x) * (pt2.y - pt1.y) == 0;
}

// A segment running exactly through two opposite corners of a square answers false, since LineLine
// ignores touches; PolyPoly adds a vertex test for such contacts.
bool Geometric::LinePoly(Vector3 a1, Vector3 a2, const Polygon& poly) {
  std::size_t n = poly.size();
  for (std::size_t i = 0; i < n; ++i)
    if (LineLine(a1, a2, poly[i], poly[(i + 1) % n])) return true;
  return false;
}

PointWithPoly Geometric::PointInPoly(Vector3 point, Polygon& poly) {
  MakeAntiClockwise(poly);
  Vector3 rayEnd{point.x + 10000, point.y, point.z};
  std::size_t n = poly.size(), count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Vector3& pt1 = poly[i];
    const Vector3& pt2 = poly[(i + 1) % n];
    // Contact must be tested before counting: a point on the boundary has no meaningful parity,
    // and this return discards any count so far.
    if (PointInLine(point, pt1, pt2)) return PointWithPoly::INEDGE;
    // Besides proper crossings, an edge counts when its upper end lies on the ray, whichever way
    // it runs. From (0,0) in the diamond (0,-1), (1,0), (0,1), (-1,0), only the edge rising to
    // (1,0) counts, so the result is INPOLY.
    if (LineLine(point, rayEnd, pt1, pt2) || (PointInLine(pt2, point, rayEnd) && pt2.y > pt1.y) ||
        (PointInLine(pt1, point, rayEnd) && pt2.y < pt1.y))
      ++count;
  }
  return count % 2 ? PointWithPoly::INPOLY : PointWithPoly::OUTPOLY;
}

bool Geometric::PolyPoly(Polygon& poly1, Polygon& poly2) {
  // Both are made anticlockwise up front, so an early answer leaves them as a late one does.
  MakeAntiClockwise(poly1);
  MakeAntiClockwise(poly2);
  std::size_t n1 = poly1.size();
  for (std::size_t i = 0; i < n1; ++i)
    if (LinePoly(poly1[i], poly1[(i + 1) % n1], poly2)) return true;
  // Points on an edge enter neither tally, so one of them is enough to make the answer true: three
  // points outside and one on the edge give out = 3 and in = 0, neither equal to 4. An empty point
  // list gives false.
  auto mixed = [](Polygon& outer, const Polygon& points) {
    std::size_t out = 0, in = 0;
    for (const Vector3& p : points) {
      PointWithPoly w = PointInPoly(p, outer);
      if (w == PointWithPoly::OUTPOLY) ++out;
      else if (w == PointWithPoly::INPOLY) ++in;
    }
    return out != points.size() && in != points.size();
  };
  return mixed(poly1, poly2) || mixed(poly2, poly1);
}

// Looks at vertices only, so an edge of poly2 leaving a concave poly1 between two inside vertices
// is not noticed here. A vertex on the boundary fails the test.
bool Geometric::PolyInPoly(Polygon& poly1, Polygon& poly2) {
  MakeAntiClockwise(poly1);
  MakeAntiClockwise(poly2);
  for (const Vector3& p : poly2)
    if (PointInPoly(p, poly1) != PointWithPoly::INPOLY) return false;
  return true;
}

// The order matters: once PolyPoly has ruled out crossings and contacts, vertices alone can decide
// containment. Two identical squares give INTERSECT, because their vertices lie on each other's
// edges.
PolyWithPoly Geometric::GetPolyRelationShip(Polygon& poly1, Polygon& poly2) {
  if (PolyPoly(poly1, poly2)) return PolyWithPoly::INTERSECT;
  if (PolyInPoly(poly1, poly2)) return PolyWithPoly::AINCLUDEB;
  if (PolyInPoly(poly2, poly1)) return PolyWithPoly::BINCLUDEA;
  return PolyWithPoly::NOINCLUDE;
}

Vector3 Geometric::GetIntersectLineLine(Vector3 p1, Vector3 p2, Vector3 q1, Vector3 q2) {
  // A proper crossing rules out parallel lines, for which the divisor D below would be zero.
  if (!LineLine(p1, p2, q1, q2)) return {-100000, -100000, 0};
  float rx = p2.x - p1.x, ry = p2.y - p1.y;
  float sx = q2.x - q1.x, sy = q2.y - q1.y;
  float d = ry * p1.x - rx * p1.y;
  float c = sy * q1.x - sx * q1.y;
  float D = rx * sy - ry * sx;
  // Cramer's rule on ry*x - rx*y = d and sy*x - sx*y = c. For (0,0)-(2,2) and (0,2)-(2,0), d = 0,
  // c = -4 and D = -8, which gives (1, 1).
  return {(rx * c - sx * d) / D, (ry * c - sy * d) / D, 0};
}

// Scripts pass lists by copy, so the in-place reversal stays on the host side.
LUMEKO_REFLECT(Geometric) {
  using Engine::Reflection::TypeKind;
  using P = Geometric::Polygon;
  r.Name("Lumeko.Modules.External.MathLib.Geometric").Kind(TypeKind::StaticClass);
  r.StaticMethod("PolyArea", [](P poly) { return Geometric::PolyArea(poly); }).Names("poly");
  r.StaticMethod("GetPolyOrder", [](P poly) { return Geometric::GetPolyOrder(poly); }).Names("poly");
  r.StaticMethod("PointInLine", &Geometric::PointInLine).Names("point", "pt1", "pt2");
  r.StaticMethod("LineLine", &Geometric::LineLine).Names("p1", "p2", "q1", "q2");
  r.StaticMethod("LinePoly", [](Vector3 a1, Vector3 a2, P poly) { return Geometric::LinePoly(a1, a2, poly); })
      .Names("a1", "a2", "poly");
  r.StaticMethod("PointInPoly", [](Vector3 point, P poly) { return Geometric::PointInPoly(point, poly); })
      .Names("point", "poly");
  r.StaticMethod("PolyPoly", [](P poly1, P poly2) { return Geometric::PolyPoly(poly1, poly2); }).Names("poly1", "poly2");
  r.StaticMethod("PolyInPoly", [](P poly1, P poly2) { return Geometric::PolyInPoly(poly1, poly2); })
      .Names("poly1", "poly2");
  r.StaticMethod("GetPolyRelationShip", [](P poly1, P poly2) { return Geometric::GetPolyRelationShip(poly1, poly2); })
      .Names("poly1", "poly2");
  r.StaticMethod("GetIntersectLineLine", &Geometric::GetIntersectLineLine).Names("p1", "p2", "q1", "q2");
}

LUMEKO_REFLECT(PointWithPoly) {
  r.Name("Lumeko.Modules.External.MathLib.PointWithPoly");
  r.Constant("INPOLY", PointWithPoly::INPOLY).Constant("INEDGE", PointWithPoly::INEDGE);
  r.Constant("OUTPOLY", PointWithPoly::OUTPOLY);
}

// The constants are listed by hand, so a new enumerator needs its own entry here.
LUMEKO_REFLECT(PolyWithPoly) {
  r.Name("Lumeko.Modules.External.MathLib.PolyWithPoly");
  r.Constant("NOINCLUDE", PolyWithPoly::NOINCLUDE).Constant("INTERSECT", PolyWithPoly::INTERSECT);
  r.Constant("AINCLUDEB", PolyWithPoly::AINCLUDEB).Constant("BINCLUDEA", PolyWithPoly::BINCLUDEA);
  r.Constant("NONE", PolyWithPoly::NONE);
}

LUMEKO_REFLECT(PolyOrder) {
  r.Name("Lumeko.Modules.External.MathLib.PolyOrder");
  r.Constant("CLOCKWISE", PolyOrder::CLOCKWISE).Constant("COUNTERCLOCKWISE", PolyOrder::COUNTERCLOCKWISE);
}

}  // namespace Lumeko::Modules::External::MathLib
