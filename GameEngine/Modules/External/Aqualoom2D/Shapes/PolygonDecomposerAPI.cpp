/*
 * Cuts a simple outline into convex pieces of at most 8 vertices. Decompose looks for the first
 * reflex corner, extends its two edges to find the part of the outline facing it, and cuts from
 * the corner to a vertex there or to a new point. It then calls itself on both halves, so each
 * call makes one cut at most, and pieces without reflex corners are collected in out. Corner
 * indices are cyclic: At wraps them, which lets the code use i - 1 or an index past the end.
 */
#include "GameEngine/Modules/External/Aqualoom2D/Shapes/PolygonDecomposerAPI.h"

#include <cmath>
#include <string>

#include "Platform/Log/Debug.h"
#include "Platform/Reflection/Reflect.h"

using Engine::Vector2;

namespace {
constexpr int kMaxPolygonVertices = 8;
// Calls at depth 0 to 64 do their work and a deeper one drops its part, which bounds the
// recursion; pieces already collected stay in the result.
constexpr int kMaxDepth = 64;
// An absolute tolerance, not scaled to the coordinates; it also decides when two lines count as
// parallel.
constexpr float kEpsilon = 1.1920929e-7f;
}  // namespace

// With 5 vertices, -1 gives vertex 4 and 6 gives vertex 1. The polygon must not be empty, because
// the index is taken modulo its size.
Vector2 PolygonDecomposerAPI::At(int i, const Polygon& v) {
  int n = static_cast<int>(v.size());
  int k = i % n;
  return v[static_cast<std::size_t>(k < 0 ? k + n : k)];
}

// Twice the signed area of the triangle, positive for anticlockwise order: (0, 0), (1, 0), (0, 1)
// gives 1.
float PolygonDecomposerAPI::Area(Vector2 a, Vector2 b, Vector2 c) {
  return (c.y - a.y) * b.x + (b.y - c.y) * a.x + (a.y - b.y) * c.x;
}

float PolygonDecomposerAPI::Area(float ax, float ay, float bx, float by, float cx, float cy) {
  return (cy - ay) * bx + (by - cy) * ax + (ay - by) * cx;
}

bool PolygonDecomposerAPI::Right(int i, const Polygon& v) { return Right(At(i - 1, v), At(i, v), At(i + 1, v)); }

float PolygonDecomposerAPI::SquareDist(Vector2 a, Vector2 b) {
  float dx = b.x - a.x, dy = b.y - a.y;
  return dx * dx + dy * dy;
}

// Both ends are included and the walk wraps past the last vertex: with 5 vertices, i = 3 and j = 1
// turn j into 6 and copy 3, 4, 0, 1.
PolygonDecomposerAPI::Polygon PolygonDecomposerAPI::Copy(int i, int j, const Polygon& v) {
  int n = static_cast<int>(v.size());
  while (j < i) j += n;
  Polygon out;
  for (; i <= j; ++i) out.push_back(At(i, v));
  return out;
}

bool PolygonDecomposerAPI::FloatEquals(float value1, float value2) { return std::fabs(value1 - value2) <= kEpsilon; }

bool PolygonDecomposerAPI::FloatEquals(float value1, float value2, float delta) {
  return FloatInRange(value1, value2 - delta, value2 + delta);
}

// Treats both pairs as endless lines, each written as a*x + b*y = c. Parallel lines return (0, 0),
// which a caller can't tell from a real crossing at the origin.
Vector2 PolygonDecomposerAPI::LineIntersect(Vector2 p1, Vector2 p2, Vector2 q1, Vector2 q2) {
  float a1 = p2.y - p1.y, b1 = p1.x - p2.x, c1 = a1 * p1.x + b1 * p1.y;
  float a2 = q2.y - q1.y, b2 = q1.x - q2.x, c2 = a2 * q1.x + b2 * q1.y;
  float det = a1 * b2 - a2 * b1;
  if (FloatEquals(det, 0)) return {0, 0};
  return {(b2 * c1 - b1 * c2) / det, (a1 * c2 - a2 * c1) / det};
}

bool PolygonDecomposerAPI::LineIntersect(Vector2 point1, Vector2 point2, Vector2 point3, Vector2 point4,
                                         bool firstIsSegment, bool secondIsSegment, Vector2& point) {
  point = {0, 0};
  float a = point4.y - point3.y;
  float b = point2.x - point1.x;
  float c = point4.x - point3.x;
  float e = point2.y - point1.y;
  float denom = a * b - c * e;
  if (denom >= -kEpsilon && denom <= kEpsilon) return false;
  // ua and ub are the positions of the crossing along the first and second line, 0 at the start
  // and 1 at the end. For (0, 0)-(2, 0) and (1, -1)-(1, 1) both are 0.5 and the point is (1, 0).
  float ua = (c * (point1.y - point3.y) - a * (point1.x - point3.x)) * (1 / denom);
  if (firstIsSegment && (ua < 0 || ua > 1)) return false;
  float ub = (1 / denom) * (b * (point1.y - point3.y) - e * (point1.x - point3.x));
  if (secondIsSegment && (ub < 0 || ub > 1)) return false;
  // Both are 0 when the two lines start at the same point, which is not reported as a hit.
  if (ua == 0 && ub == 0) return false;
  point = {point1.x + ua * b, point1.y + ua * e};
  return true;
}

bool PolygonDecomposerAPI::LineIntersect(Vector2 point1, Vector2 point2, Vector2 point3, Vector2 point4, Vector2& point) {
  return LineIntersect(point1, point2, point3, point4, true, true, point);
}

// Looks from each corner towards the other before testing edges. A reflex corner opens wide, so
// its view is blocked only when both side tests fail it, while at other corners either one is
// enough.
bool PolygonDecomposerAPI::CanSee(int i, int j, const Polygon& v) {
  if (Reflex(i, v)) {
    if (LeftOn(At(i, v), At(i - 1, v), At(j, v)) && RightOn(At(i, v), At(i + 1, v), At(j, v))) return false;
  } else if (RightOn(At(i, v), At(i + 1, v), At(j, v)) || LeftOn(At(i, v), At(i - 1, v), At(j, v))) {
    return false;
  }
  if (Reflex(j, v)) {
    if (LeftOn(At(j, v), At(j - 1, v), At(i, v)) && RightOn(At(j, v), At(j + 1, v), At(i, v))) return false;
  } else if (RightOn(At(j, v), At(j + 1, v), At(i, v)) || LeftOn(At(j, v), At(j - 1, v), At(i, v))) {
    return false;
  }
  int n = static_cast<int>(v.size());
  for (int k = 0; k < n; ++k) {
    int k1 = (k + 1) % n;
    if (k1 == i || k == i || k1 == j || k == j) continue;
    Vector2 hit;
    if (LineIntersect(At(i, v), At(j, v), At(k, v), At(k1, v), hit)) return false;
  }
  return true;
}

std::vector<PolygonDecomposerAPI::Polygon> PolygonDecomposerAPI::DecomposePolygon(const Polygon& vertices) {
  std::vector<Polygon> out;
  // Fewer than 3 vertices give an empty list, which GetPolyShape answers with a null handle of 0.
  if (vertices.size() >= 3) Decompose(vertices, 0, out);
  return out;
}

void PolygonDecomposerAPI::Decompose(const Polygon& v, int depth, std::vector<Polygon>& out) {
  int n = static_cast<int>(v.size());
  if (depth > kMaxDepth) {
    Engine::Debug::LogError("DecomposePolygon: an outline nests past " + std::to_string(kMaxDepth) +
                            " levels (is it simple?); that part is dropped");
    return;
  }
  for (int i = 0; i < n; ++i) {
    if (!Reflex(i, v)) continue;
    float lowerDist = 3.4028235e38f, upperDist = 3.4028235e38f;
    int lowerIndex = 0, upperIndex = 0;
    Vector2 lowerInt{0, 0}, upperInt{0, 0};
    for (int j = 0; j < n; ++j) {
      // Seeks an edge from j - 1 to j whose ends lie on opposite sides of the line from i - 1
      // through i. The test on p then drops crossings on the wrong side of the corner, and the
      // nearest remaining one wins. The block below does the same for the line from i + 1 through
      // i.
      if (Left(At(i - 1, v), At(i, v), At(j, v)) && RightOn(At(i - 1, v), At(i, v), At(j - 1, v))) {
        Vector2 p = LineIntersect(At(i - 1, v), At(i, v), At(j, v), At(j - 1, v));
        if (Right(At(i + 1, v), At(i, v), p)) {
          float d = SquareDist(At(i, v), p);
          if (d < lowerDist) {
            lowerDist = d;
            lowerInt = p;
            lowerIndex = j;
          }
        }
      }
      if (Left(At(i + 1, v), At(i, v), At(j + 1, v)) && RightOn(At(i + 1, v), At(i, v), At(j, v))) {
        Vector2 p = LineIntersect(At(i + 1, v), At(i, v), At(j, v), At(j + 1, v));
        if (Left(At(i - 1, v), At(i, v), p)) {
          float d = SquareDist(At(i, v), p);
          if (d < upperDist) {
            upperDist = d;
            upperIndex = j;
            upperInt = p;
          }
        }
      }
    }
    Polygon lower, upper;
    // Both extensions hit the same edge, so no vertex lies between them to cut to. The midpoint of
    // the two hits becomes a new vertex of both halves.
    if (lowerIndex == (upperIndex + 1) % n) {
      Vector2 s{(lowerInt.x + upperInt.x) / 2, (lowerInt.y + upperInt.y) / 2};
      lower = Copy(i, upperIndex, v);
      lower.push_back(s);
      upper = Copy(lowerIndex, i, v);
      upper.push_back(s);
    } else {
      // Stays the choice if CanSee refuses every candidate. The upper index is then raised past
      // the lower one so that the walk can wrap: with 6 vertices, 4 and 1 become 4 to 7, meaning
      // corners 4, 5, 0, 1.
      int best = lowerIndex;
      double highest = 0;
      while (upperIndex < lowerIndex) upperIndex += n;
      for (int j = lowerIndex; j <= upperIndex; ++j) {
        if (!CanSee(i, j, v)) continue;
        // The distance part is at most 1, so the bonus for the kind of corner decides first and
        // distance only ranks corners of one kind. A reflex corner at squared distance 3 scores at
        // least 2.25, while one that isn't reflex can't exceed 2.
        double score = 1 / (SquareDist(At(i, v), At(j, v)) + 1);
        if (Reflex(j, v)) {
          if (RightOn(At(j - 1, v), At(j, v), At(i, v)) && LeftOn(At(j + 1, v), At(j, v), At(i, v))) score += 3;
          else score += 2;
        } else {
          score += 1;
        }
        if (score > highest) {
          best = j;
          highest = score;
        }
      }
      // Both halves keep the two ends of the cut: with 6 vertices, i = 0 and best = 3 they are 0,
      // 1, 2, 3 and 3, 4, 5, 0.
      lower = Copy(i, best, v);
      upper = Copy(best, i, v);
    }
    // A cut that leaves a piece as large as its parent would recurse forever (input that is not simple).
    if (lower.size() >= v.size() || upper.size() >= v.size()) {
      Engine::Debug::LogError("DecomposePolygon: a cut made no progress (is the outline simple?); that part is dropped");
      return;
    }
    Decompose(lower, depth + 1, out);
    Decompose(upper, depth + 1, out);
    // Remaining reflex corners are handled inside the halves, so the code below runs only when
    // none was found.
    return;
  }
  if (n > kMaxPolygonVertices) {
    // The halves share the cut's ends: 10 vertices split into 0 to 5 and 5 to 0, 6 vertices each.
    Decompose(Copy(0, n / 2, v), depth + 1, out);
    Decompose(Copy(n / 2, 0, v), depth + 1, out);
  } else {
    out.push_back(v);
  }
}

// Overloaded names such as Area and LineIntersect are not registered; taking their address would
// need a cast to pick one version.
LUMEKO_REFLECT(PolygonDecomposerAPI) {
  r.Name("PolygonDecomposerAPI").Kind(Engine::Reflection::TypeKind::StaticClass);
  r.StaticMethod("DecomposePolygon", &PolygonDecomposerAPI::DecomposePolygon);
  r.StaticMethod("At", &PolygonDecomposerAPI::At);
  r.StaticMethod("SquareDist", &PolygonDecomposerAPI::SquareDist);
  r.StaticMethod("Copy", &PolygonDecomposerAPI::Copy);
  r.StaticMethod("CanSee", &PolygonDecomposerAPI::CanSee);
}
