/*
 * Stores closed paths in local space and answers point queries and mesh requests from them. Point
 * queries bring the world point into the collider's frame, while mesh building takes every vertex
 * out to world space and hands the loops to the tessellator. Both use the even-odd rule across all
 * paths together, so path direction does not matter. The reflection block at the end exposes the
 * same accessors by name.
 */
#include "Platform/Input/PolygonCollider2D.h"

#include <algorithm>

#include "Platform/Core/Registration/ComponentTypes.h"
#include "Platform/Core/Transform.h"
#include "Platform/Input/PolygonTessellator.h"
#include "Platform/Reflection/Reflect.h"
#include "Platform/Text/ArgumentException.h"

namespace Engine {

namespace {
// Projects the point onto the edge, clamps to its ends and compares squared distance, 1e-10 being
// 1e-5 squared. An edge whose ends coincide uses t = 0, which avoids dividing by zero and measures
// to that point.
bool NearSegment(float x, float y, Vector2 a, Vector2 b) {
  const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  const double px = static_cast<double>(x) - a.x, py = static_cast<double>(y) - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? (px * dx + py * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = px - t * dx, ey = py - t * dy;
  return ex * ex + ey * ey <= 1e-10;
}
}  // namespace

void PolygonCollider2D::SetPathCount(int count) {
  if (count < 0) throw ArgumentException("Path count cannot be negative", "value");
  paths_.resize(static_cast<std::size_t>(count));
}

const PolygonCollider2D::Path& PolygonCollider2D::GetPath(int index) const {
  if (index < 0 || index >= pathCount()) throw ArgumentException("Path index is out of range", "index");
  return paths_[static_cast<std::size_t>(index)];
}

// Growing leaves empty paths in the gap: setting index 3 on a collider with one path makes four,
// with 1 and 2 empty.
void PolygonCollider2D::SetPath(int index, Path points) {
  if (index < 0) throw ArgumentException("Path index is out of range", "index");
  if (index >= pathCount()) paths_.resize(static_cast<std::size_t>(index) + 1);
  paths_[static_cast<std::size_t>(index)] = std::move(points);
}

void PolygonCollider2D::SetPoints(Path points) {
  paths_.clear();
  paths_.push_back(std::move(points));
}

int PolygonCollider2D::GetTotalPointCount() const {
  std::size_t n = 0;
  for (const Path& p : paths_) n += p.size();
  return static_cast<int>(n);
}

// The offset is added before the transform, so it turns and scales with the object. OverlapPoint
// undoes the two in reverse order, and the two methods must stay in step.
Vector2 PolygonCollider2D::WorldOf(Vector2 local) const {
  Vector3 p{local.x + offset.x, local.y + offset.y, 0};
  if (const Transform* t = transform()) p = t->TransformPoint(p);
  return {p.x, p.y};
}

bool PolygonCollider2D::OverlapPoint(Vector2 world) const {
  // In the collider's frame: one inverse mapping of the point instead of one mapping per vertex.
  Vector3 local{world.x, world.y, 0};
  if (const Transform* t = transform()) local = t->InverseTransformPoint(local);
  const float x = local.x - offset.x, y = local.y - offset.y;
  // One flag shared by all paths: a point inside an outer path and a nested one flips twice and
  // ends up outside, which makes the hole.
  bool inside = false;
  for (const Path& path : paths_) {
    const std::size_t n = path.size();
    if (n < 3) continue;
    // Casts a ray towards +x and flips at each edge crossed. For the unit square and the point
    // (0.5, 0.5), only the right edge at x = 1 lies beyond the point, so one flip leaves it
    // inside.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
      const Vector2 a = path[j], b = path[i];
      // Within 1e-5 of an edge counts as overlapping (a turned transform moves exact points by an ulp).
      if (NearSegment(x, y, a, b)) return true;
      // Half-open in y, so a vertex on the ray counts once where the path passes through it.
      if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
  }
  return inside;
}

// Every path is passed on, even one too short to enclose an area; FillEvenOdd skips those with
// fewer than three points.
TriangleList PolygonCollider2D::CreateMesh() const {
  std::vector<std::vector<Vector3>> world;
  world.reserve(paths_.size());
  for (const Path& path : paths_) {
    std::vector<Vector3> w;
    w.reserve(path.size());
    for (Vector2 p : path) {
      Vector2 q = WorldOf(p);
      w.push_back({q.x, q.y, 0});
    }
    world.push_back(std::move(w));
  }
  return PolygonTessellator::FillEvenOdd(world);
}

LUMEKO_REFLECT(PolygonCollider2D) {
  r.Name("Engine.PolygonCollider2D").Base<Collider2D>();
  ComponentConstructor(r);
  r.Field("isTrigger", &PolygonCollider2D::isTrigger);
  r.Field("offset", &PolygonCollider2D::offset);
  r.Property("pathCount", &PolygonCollider2D::pathCount, &PolygonCollider2D::SetPathCount);
  r.Property("points", &PolygonCollider2D::points, &PolygonCollider2D::SetPoints);
  // The lambda's deduced return type drops the reference, so the caller gets a copy of the path;
  // changes take effect only through SetPath.
  r.Method("GetPath", [](const PolygonCollider2D& c, int index) { return c.GetPath(index); }).Names("index");
  r.Method("SetPath", [](PolygonCollider2D& c, int index, PolygonCollider2D::Path points) { c.SetPath(index, std::move(points)); })
      .Names("index", "points");
  r.Method("GetTotalPointCount", &PolygonCollider2D::GetTotalPointCount);
  r.Method("OverlapPoint", &PolygonCollider2D::OverlapPoint).Names("point");
}

}  // namespace Engine
