// Colliders' bounds and ray tests, and the casts over every collider.
#include "Platform/Input/Physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/Core/CopyMap.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Transform.h"
#include "Platform/Input/Collider2D.h"

namespace Engine {

// A hit that carries no collider answers null instead of dereferencing it.
Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }

Bounds Collider::bounds() const { return Bounds(transform()->position(), {}); }
// The base never reports a hit, so a collider type takes part in casts only by overriding this.
bool Collider::Raycast(const Ray&, float, RaycastHit&) const { return false; }

Bounds BoxCollider::bounds() const {
  Transform* t = transform();
  Vector3 e = size * 0.5f;
  // Starts from the transformed centre, a point of the box itself, so that Encapsulate grows from
  // there and not from the world origin.
  Bounds b(t->TransformPoint(center), {});
  // The three low bits of i choose the sign of each half extent, which visits all eight corners: i
  // = 5 (binary 101) gives +x, -y, +z. Transforming every corner keeps a rotated box inside its
  // bounds.
  for (int i = 0; i < 8; ++i)
    b.Encapsulate(t->TransformPoint(center + Vector3{i & 1 ? e.x : -e.x, i & 2 ? e.y : -e.y, i & 4 ? e.z : -e.z}));
  return b;
}

// The slab test in the box's own space, so rotated and scaled boxes are exact.
bool BoxCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  // The ray moves into box space, but t keeps the scale of ray.GetPoint, so lo can serve as the
  // distance. With size 2, scale 2 and a ray from z = -5 along +z, o.z is -2.5 and d.z is 0.5; the
  // near face gives (-1 + 2.5) / 0.5 = 3, and the world face does lie at z = -2.
  Transform* t = transform();
  Vector3 o = t->InverseTransformPoint(ray.origin) - center;
  Vector3 far = t->InverseTransformPoint(ray.GetPoint(1)) - center;
  Vector3 d = far - o;  // local length of one world unit along the ray
  Vector3 e = size * 0.5f;
  float lo = -std::numeric_limits<float>::infinity(), hi = std::numeric_limits<float>::infinity();
  int axisHit = -1;
  float sign = 1;
  const float oa[3] = {o.x, o.y, o.z}, da[3] = {d.x, d.y, d.z}, ea[3] = {e.x, e.y, e.z};
  for (int a = 0; a < 3; ++a) {
    // A ray parallel to this pair of faces would divide by zero. It stays between them for its
    // whole length or never enters.
    if (std::fabs(da[a]) < 1e-12f) {
      if (oa[a] < -ea[a] || oa[a] > ea[a]) return false;
      continue;
    }
    float t1 = (-ea[a] - oa[a]) / da[a], t2 = (ea[a] - oa[a]) / da[a];
    float s = -1;
    // After the swap t1 is the entry. Moving towards +axis enters by the low face (normal -1),
    // moving towards -axis by the high face (normal +1).
    if (t1 > t2) std::swap(t1, t2), s = 1;
    // The last slab entered decides the face; on a tie the earlier axis keeps it.
    if (t1 > lo) lo = t1, axisHit = a, sign = s;
    hi = std::min(hi, t2);
    if (lo > hi) return false;
  }
  // A negative lo means the ray starts inside the box or past it, and neither counts as a hit.
  // `hit` is written only after this test.
  if (lo < 0 || lo > maxDistance || axisHit < 0) return false;
  Vector3 n{axisHit == 0 ? sign : 0, axisHit == 1 ? sign : 0, axisHit == 2 ? sign : 0};
  hit.distance = lo;
  hit.point = ray.GetPoint(lo);
  hit.normal = t->TransformDirection(n).normalized();
  hit.collider = const_cast<BoxCollider*>(this);
  return true;
}

// Copies field by field onto a newly added component, so a field added to the class has to be
// added here too. None of these refers to another object, so the map is not consulted.
bool BoxCollider::CopyTo(GameObject& target, const CopyMap&) const {
  auto& c = target.AddComponent<BoxCollider>();
  c.SetEnabled(enabled());
  c.isTrigger = isTrigger;
  c.center = center;
  c.size = size;
  return true;
}

namespace {
// A sphere stays a sphere under uneven scale by taking the largest axis: scale (1, -3, 2) gives 3.
// The absolute values keep a mirrored object from getting a negative radius.
float MaxScale(const Transform* t) {
  Vector3 s = t->lossyScale();
  return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}
}  // namespace

Bounds SphereCollider::bounds() const {
  float r = radius * MaxScale(transform());
  return Bounds(transform()->TransformPoint(center), Vector3{2 * r, 2 * r, 2 * r});
}

bool SphereCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  Vector3 c = transform()->TransformPoint(center);
  float r = radius * MaxScale(transform());
  Vector3 m = ray.origin - c;
  // Solves t*t + 2*b*t + q = 0, which holds for a ray direction of length 1. Radius 1 at 5 units
  // ahead: b = -5, q = 24, disc = 1, so dist = 4.
  float b = Vector3::Dot(m, ray.direction), q = Vector3::Dot(m, m) - r * r;
  // Outside the sphere and heading away from its centre, both solutions lie behind the origin.
  if (q > 0 && b > 0) return false;
  float disc = b * b - q;
  if (disc < 0) return false;
  float dist = -b - std::sqrt(disc);
  // From inside the sphere q is negative, the root exceeds |b| and dist falls below 0, so no hit
  // is reported.
  if (dist < 0 || dist > maxDistance) return false;
  hit.distance = dist;
  hit.point = ray.GetPoint(dist);
  hit.normal = (hit.point - c).normalized();
  hit.collider = const_cast<SphereCollider*>(this);
  return true;
}

bool SphereCollider::CopyTo(GameObject& target, const CopyMap&) const {
  auto& c = target.AddComponent<SphereCollider>();
  c.SetEnabled(enabled());
  c.isTrigger = isTrigger;
  c.center = center;
  c.radius = radius;
  return true;
}

Bounds Collider2D::bounds() const {
  Rect r = WorldRect();
  return Bounds({r.x + r.width / 2, r.y + r.height / 2, transform()->position().z}, {r.width, r.height, 0});
}

bool Collider2D::CopyTo(GameObject& target, const CopyMap&) const {
  auto& c = target.AddComponent<Collider2D>();
  c.SetEnabled(enabled());
  c.isTrigger = isTrigger;
  c.offset = offset;
  c.size = size;
  return true;
}

bool BoxCollider2D::CopyTo(GameObject& target, const CopyMap&) const {
  auto& c = target.AddComponent<BoxCollider2D>();
  c.SetEnabled(enabled());
  c.isTrigger = isTrigger;
  c.offset = offset;
  c.size = size;
  return true;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask) {
  std::vector<RaycastHit> hits;
  for (Collider* c : Object::FindObjectsOfType<Collider>()) {
    if (!c->isActiveAndEnabled()) continue;
    // The range check comes before the shift, because shifting a 32-bit value by a negative count
    // or by more than 31 is undefined.
    int layer = c->gameObject()->layer();
    if (layer < 0 || layer > 31 || !(static_cast<unsigned>(layerMask) & (1u << layer))) continue;
    RaycastHit h;
    if (c->Raycast(ray, maxDistance, h)) hits.push_back(h);
  }
  // Stable, so colliders at equal distance keep the order in which they were found.
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return hits;
}

// Collects and sorts all hits to take the nearest; `hit` stays untouched on a miss.
bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
  auto hits = RaycastAll(ray, maxDistance, layerMask);
  if (hits.empty()) return false;
  hit = hits.front();
  return true;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask) {
  if (direction.sqrMagnitude() == 0) return false;
  return Raycast(Ray(origin, direction), hit, maxDistance, layerMask);
}

// The segment's length becomes the distance limit, so colliders beyond `end` are left out. A
// segment of zero length has no direction and hits nothing.
bool Physics::Linecast(Vector3 start, Vector3 end, RaycastHit& hit, int layerMask) {
  Vector3 d = end - start;
  if (d.sqrMagnitude() == 0) return false;
  return Raycast(Ray(start, d), hit, d.magnitude(), layerMask);
}

}  // namespace Engine
