/*
 * Builds, moves and tests outlines, and packs them into the float array from which native polygon
 * shapes are made. The functions keep no state: builders return new point lists, while the offset,
 * rotate and radius functions change the caller's list in place. The tests depend on each other's
 * order, since CheckConvex looks only at turn directions and relies on CheckComplex having ruled
 * out self-crossing outlines. GetPolyShape runs them in that order.
 */
#include "GameEngine/Modules/External/Aqualoom2D/Shapes/AQShapeTools.h"

#include <cmath>

#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIShape.h"
#include "GameEngine/Modules/External/Aqualoom2D/Shapes/AQShapeCircle.h"
#include "Platform/Log/Debug.h"
#include "Platform/Reflection/Reflect.h"

using Engine::Vector2;
using Engine::Vector3;

AQShapeTools::Points AQShapeTools::MakeBoxPoints(Vector2 size) {
  float w = size.x / 2, h = size.y / 2;
  return {{-w, h, 0}, {-w, -h, 0}, {w, -h, 0}, {w, h, 0}};
}

// Corners start on the positive x axis and, for a positive r, run anticlockwise: 4 sides with r =
// 1 give about (1, 0), (0, 1), (-1, 0), (0, -1).
AQShapeTools::Points AQShapeTools::makePolyPoints(int sides, float r) {
  if (sides < 3) {
    Engine::Debug::LogError("You tried to make a polygon shape with less than 3 sides, making one with 3 instead");
    sides = 3;
  } else if (sides > 8) {
    Engine::Debug::LogError("You tried to make a polygon shape with more than 8 sides, making one with 8 instead.");
    sides = 8;
  }
  Points out;
  for (int i = 0; i < sides; ++i) {
    float a = static_cast<float>(i) * 6.2831855f / static_cast<float>(sides);
    out.push_back({std::cos(a) * r, std::sin(a) * r, 0});
  }
  return out;
}

AQShapeTools::Points AQShapeTools::MakeEdgePoints() { return {{-1, 0, 0}, {1, 0, 0}}; }

void AQShapeTools::OffsetPoints(Vector2 offset, Points& points) {
  for (Vector3& p : points) p = {p.x + offset.x, p.y + offset.y, 0};
}

// The angle is in degrees and positive turns anticlockwise: (1, 0) turned by 90 about the origin
// becomes about (0, 1). Each point takes its z from centre.
void AQShapeTools::RotatePoints(Points& points, float angle, Vector3 centre) {
  float rad = angle * 0.017453292f;
  float c = std::cos(rad), s = std::sin(rad);
  for (Vector3& p : points) {
    float x = p.x - centre.x, y = p.y - centre.y;
    p = {c * x - s * y + centre.x, c * y + s * x + centre.y, centre.z};
  }
}

// diff is a fraction of the present distance, not a length: 0.5 moves a point from 2 to 3 units
// away, 0 changes nothing and -1 puts every point on centre.
void AQShapeTools::ChangeRadius(float diff, Points& points, Vector3 centre) {
  for (Vector3& p : points) p = p + (p - centre) * diff;
}

AQShapeTools::Points AQShapeTools::TransformPoints(const Engine::Transform& transform, Vector3 position,
                                                    const Points& points) {
  Points out;
  out.reserve(points.size());
  for (const Vector3& p : points) out.push_back(transform.TransformPoint({p.x, p.y, 0}) - position);
  return out;
}

// The leading count tells the reader how many pairs follow, and z is dropped: (1, 2), (3, 4)
// become {2, 1, 2, 3, 4}.
std::vector<float> AQShapeTools::GetfloatArray(const Points& points) {
  std::vector<float> out;
  out.reserve(1 + 2 * points.size());
  out.push_back(static_cast<float>(points.size()));
  for (const Vector3& p : points) {
    out.push_back(p.x);
    out.push_back(p.y);
  }
  return out;
}

LfHandle AQShapeTools::Initialise(const Points& points) { return AQAPIShape::GetPolygonShapeDef(GetfloatArray(points)); }

// True when p, q, r turn left. Three points in a line give 0 and so count as not positive.
bool AQShapeTools::IsCrossProductPos(Vector3 p, Vector3 q, Vector3 r) {
  return (q.x - p.x) * (r.y - q.y) - (q.y - p.y) * (r.x - q.x) > 0;
}

// Two segments cross when each one's ends lie on different sides of the other. An end exactly on
// the other line counts with the right-hand side, so whether a touch is a crossing depends on
// where the other end lies.
bool AQShapeTools::DoLinesIntersect(Vector3 a1, Vector3 a2, Vector3 b1, Vector3 b2) {
  if (IsCrossProductPos(a1, a2, b1) == IsCrossProductPos(a1, a2, b2)) return false;
  return IsCrossProductPos(b1, b2, a2) != IsCrossProductPos(b1, b2, a1);
}

bool AQShapeTools::CheckComplex(const Points& pts) {
  std::size_t n = pts.size();
  // With 3 points or fewer, all edges are neighbours and there is no pair to test.
  if (n <= 3) return false;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      if (j == i + 1 || (i == 0 && j == n - 1)) continue;  // the same edge or neighbours
      if (DoLinesIntersect(pts[i], pts[(i + 1) % n], pts[j], pts[(j + 1) % n])) return true;
    }
  return false;
}

// The sum is twice the enclosed area, negative for anticlockwise order: (0, 0), (1, 0), (1, 1),
// (0, 1) gives -2. An outline without area gives 0 and is reported as not anticlockwise.
bool AQShapeTools::CheckAntiClockwise(const Points& pts) {
  float s = 0;
  std::size_t n = pts.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vector3& a = pts[i];
    const Vector3& b = pts[(i + 1) % n];
    s += (b.x - a.x) * (a.y + b.y);
  }
  return s < 0;
}

bool AQShapeTools::CheckConvex(const Points& pts) {
  std::size_t n = pts.size();
  if (n <= 3) return true;
  bool negative = false;
  for (std::size_t i = 0; i < n; ++i) {
    const Vector3& p = pts[i];
    const Vector3& nx = pts[(i + 1) % n];
    const Vector3& r = pts[(i + n - 1) % n];
    float c = (p.x - nx.x) * (p.y - r.y) - (p.y - nx.y) * (p.x - r.x);
    // The first corner sets the sign the others must match; zero, a straight corner, never fails.
    // A straight first corner counts as positive, the sign of a left turn, which suits the
    // anticlockwise order GetPolyShape sets up beforehand.
    if (i == 0) negative = c < 0;
    else if (negative ? c > 0 : c < 0) return false;
  }
  return true;
}

AQShapeTools::Points AQShapeTools::Vec2listToVec3Array(const std::vector<Vector2>& points) {
  Points out;
  for (const Vector2& p : points) out.push_back({p.x, p.y, 0});
  return out;
}

// Only x and y of the position are used, and the native call takes the radius first.
LfHandle AQShapeCircle::Initialise(Vector3 position, float Radius) {
  return AQAPIShape::GetCircleShapeDef(Radius, position.x, position.y);
}

LUMEKO_REFLECT(AQShapeTools) {
  r.Name("AQShapeTools").Kind(Engine::Reflection::TypeKind::StaticClass);
  r.StaticMethod("MakeBoxPoints", &AQShapeTools::MakeBoxPoints);
  r.StaticMethod("makePolyPoints", &AQShapeTools::makePolyPoints);
  r.StaticMethod("MakeEdgePoints", &AQShapeTools::MakeEdgePoints);
  r.StaticMethod("GetfloatArray", &AQShapeTools::GetfloatArray);
  r.StaticMethod("CheckComplex", &AQShapeTools::CheckComplex);
  r.StaticMethod("CheckAntiClockwise", &AQShapeTools::CheckAntiClockwise);
  r.StaticMethod("CheckConvex", &AQShapeTools::CheckConvex);
  r.StaticMethod("DoLinesIntersect", &AQShapeTools::DoLinesIntersect);
  r.StaticMethod("IsCrossProductPos", &AQShapeTools::IsCrossProductPos);
  r.StaticMethod("Vec2listToVec3Array", &AQShapeTools::Vec2listToVec3Array);
  r.StaticMethod("Vec2ArrayToVec3Array", &AQShapeTools::Vec2ArrayToVec3Array);
}

LUMEKO_REFLECT(AQShapeCircle) {
  r.Name("AQShapeCircle").Kind(Engine::Reflection::TypeKind::StaticClass);
  r.StaticMethod("Initialise", &AQShapeCircle::Initialise);
}
