// 2D casts: a slab test against boxes, edge crossings against polygon paths.
#include "Platform/Input/Physics2D.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "Platform/Core/GameObject.h"
#include "Platform/Core/Object.h"
#include "Platform/Core/Transform.h"
#include "Platform/Input/Collider2D.h"
#include "Platform/Input/PolygonCollider2D.h"

namespace Engine {

Transform* RaycastHit2D::transform() const { return collider ? collider->transform() : nullptr; }

namespace {

// With the default mask ~4, layer 2 has its bit cleared and is refused. Layers outside 0 to 31
// have no bit and never match.
bool InMask(const Collider2D& c, int mask) {
  int layer = c.gameObject()->layer();
  return layer >= 0 && layer <= 31 && (static_cast<unsigned>(mask) & (1u << layer));
}

// Where a cast enters a shape: t is the distance along the unit direction, and the normal is that
// of the side met.
struct Entry {
  float t;
  Vector2 normal;
};

// Clips the ray against the x range, then the y range, and keeps the latest entry and the earliest
// exit. For x 2 to 4, y -1 to 1 and a ray from (0, 0) along (1, 0), x gives 2 and 4, y is parallel
// and within range, and the result is t = 2 with normal (-1, 0).
std::optional<Entry> CastBox(const Rect& r, Vector2 o, Vector2 d) {
  float tMin = -std::numeric_limits<float>::infinity(), tMax = std::numeric_limits<float>::infinity();
  Vector2 n{};
  const float lo[2] = {r.xMin(), r.yMin()}, hi[2] = {r.xMax(), r.yMax()}, org[2] = {o.x, o.y}, dir[2] = {d.x, d.y};
  for (int axis = 0; axis < 2; ++axis) {
    if (std::fabs(dir[axis]) < 1e-12f) {
      if (org[axis] < lo[axis] || org[axis] > hi[axis]) return std::nullopt;
      continue;
    }
    float t1 = (lo[axis] - org[axis]) / dir[axis], t2 = (hi[axis] - org[axis]) / dir[axis];
    float sign = -1;
    if (t1 > t2) {
      std::swap(t1, t2);
      sign = 1;
    }
    if (t1 > tMin) {
      tMin = t1;
      n = axis == 0 ? Vector2{sign, 0} : Vector2{0, sign};
    }
    tMax = std::min(tMax, t2);
    if (tMin > tMax) return std::nullopt;
  }
  // An exit behind the origin puts the whole box behind it. An entry behind it with the exit still
  // ahead is clamped to 0.
  if (tMax < 0) return std::nullopt;
  return Entry{std::max(tMin, 0.f), n};
}

// Intersects the ray with each edge of each path in world space and keeps the smallest s. Holes
// need no special case, since their edges are edges like the others.
std::optional<Entry> CastPolygon(const PolygonCollider2D& p, Vector2 o, Vector2 d) {
  std::optional<Entry> best;
  const Transform* t = p.transform();
  for (int i = 0; i < p.pathCount(); ++i) {
    const auto& path = p.GetPath(i);
    const std::size_t n = path.size();
    if (n < 2) continue;
    // j trails k and starts at the last point, so the closing edge is tested as well.
    for (std::size_t k = 0, j = n - 1; k < n; j = k++) {
      auto world = [&](Vector2 v) {
        Vector3 w{v.x + p.offset.x, v.y + p.offset.y, 0};
        if (t) w = t->TransformPoint(w);
        return Vector2{w.x, w.y};
      };
      Vector2 a = world(path[j]), b = world(path[k]);
      Vector2 e = b - a;
      // Solves o + s*d = a + u*e by cross products. From (0, 0) along (1, 0) to the edge (3, -1)
      // to (3, 1): denom = 2, s = 6 / 2 = 3, u = 1 / 2, a hit in the middle of the edge.
      float denom = d.x * e.y - d.y * e.x;
      if (std::fabs(denom) < 1e-12f) continue;
      Vector2 ao = a - o;
      float s = (ao.x * e.y - ao.y * e.x) / denom;  // along the ray
      float u = (ao.x * d.y - ao.y * d.x) / denom;  // along the edge
      if (s < 0 || u < 0 || u > 1) continue;
      if (!best || s < best->t) {
        Vector2 normal = Vector2{e.y, -e.x}.normalized();
        // Paths may wind either way, so the normal is turned to face the ray's start.
        if (Vector2::Dot(normal, d) > 0) normal = normal * -1.f;
        best = Entry{s, normal};
      }
    }
  }
  return best;
}

}  // namespace

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance, int layerMask) {
  std::vector<RaycastHit2D> hits;
  float len = direction.magnitude();
  // Written as a negated comparison so that a NaN length is rejected along with zero.
  if (!(len > 0) || distance < 0) return hits;
  // With a unit direction, e->t is a world distance and can be compared with `distance` directly.
  Vector2 d = direction * (1.f / len);
  for (Collider2D* c : Object::FindObjectsOfType<Collider2D>()) {
    if (!c->isActiveAndEnabled() || !InMask(*c, layerMask)) continue;
    std::optional<Entry> e;
    // Has to come first: from inside a polygon, the edge test would report the edge where the ray
    // leaves.
    if (c->OverlapPoint(origin)) e = Entry{0, d * -1.f};
    else if (auto* poly = dynamic_cast<PolygonCollider2D*>(c)) e = CastPolygon(*poly, origin, d);
    else e = CastBox(c->WorldRect(), origin, d);
    if (!e || e->t > distance) continue;
    RaycastHit2D h;
    h.point = origin + d * e->t;
    h.normal = e->normal;
    h.distance = e->t;
    // A hit at 3 on a cast of length 12 gives 0.25. A cast of length 0 can still hit a collider
    // covering its origin, and the check avoids 0 / 0 there.
    h.fraction = std::isinf(distance) ? 0.f : (distance > 0 ? e->t / distance : 0.f);
    h.collider = c;
    hits.push_back(h);
  }
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.distance < b.distance; });
  return hits;
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask) {
  auto hits = RaycastAll(origin, direction, distance, layerMask);
  return hits.empty() ? RaycastHit2D{} : hits.front();
}

// Stops at the first match in search order, which implies nothing about depth or nearness.
Collider2D* Physics2D::OverlapPoint(Vector2 point, int layerMask) {
  for (Collider2D* c : Object::FindObjectsOfType<Collider2D>())
    if (c->isActiveAndEnabled() && InMask(*c, layerMask) && c->OverlapPoint(point)) return c;
  return nullptr;
}

}  // namespace Engine
