// Clipping of canvas geometry by the rectangles of the masks above it (Sutherland-Hodgman per triangle,
// in each mask's local plane).
#include "Platform/UI/RectMask2D.h"

#include <algorithm>
#include <vector>

#include "Platform/Core/GameObject.h"
#include "Platform/UI/RectTransform.h"

namespace Engine {
namespace {

// Every mask alive, so finding the masks above a graphic compares a few pointers per ancestor instead of
// casting each ancestor's components (that search was 8 % of a frame of the 1,000-cell scroll list).
// Kept in the order they were made, which is their order on an object. Never freed: a mask that lives
// until exit unlists itself after every static is gone.
std::vector<const RectMask2D*>& Live() {
  static auto* masks = new std::vector<const RectMask2D*>;
  return *masks;
}

// The rectangle of `t` when the first mask on its object is enabled (as GetComponent finds it);
// nullptr otherwise.
const RectTransform* MaskOn(const Transform& t) {
  for (const RectMask2D* mask : Live())
    if (mask->gameObject() == t.gameObject() && !mask->IsDestroyed())
      return mask->isActiveAndEnabled() ? dynamic_cast<const RectTransform*>(&t) : nullptr;
  return nullptr;
}

// Calls `visit` with each enabled mask strictly above `rt`, nearest first, until it returns false.
template <class Visit>
bool EachMaskAbove(const RectTransform& rt, Visit&& visit) {
  if (Live().empty()) return true;
  for (Transform* t = rt.parent(); t; t = t->parent())
    if (const RectTransform* mrt = MaskOn(*t); mrt && !visit(*mrt)) return false;
  return true;
}

struct ClipVertex {
  Vector3 local;  // in the mask's space
  DrawVertex v;
};

ClipVertex Blend(const ClipVertex& a, const ClipVertex& b, float t) {
  ClipVertex out;
  out.local = a.local + (b.local - a.local) * t;
  out.v.position = a.v.position + (b.v.position - a.v.position) * t;
  out.v.color = Color::Lerp(a.v.color, b.v.color, t);
  out.v.uv = a.v.uv + (b.v.uv - a.v.uv) * t;
  return out;
}

// Keeps the part of `poly` where side(local) >= 0 (side is linear along an edge); `spare` is scratch.
template <class Side>
void ClipBy(std::vector<ClipVertex>& poly, std::vector<ClipVertex>& spare, Side side) {
  spare.clear();
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const ClipVertex& a = poly[i];
    const ClipVertex& b = poly[(i + 1) % poly.size()];
    float sa = side(a.local), sb = side(b.local);
    if (sa >= 0) spare.push_back(a);
    if ((sa >= 0) != (sb >= 0)) spare.push_back(Blend(a, b, sa / (sa - sb)));
  }
  poly.swap(spare);
}

// Scratch kept between calls: clipping runs for every masked graphic every frame, and fresh vectors
// each time cost 6 % of a frame of the 1,000-cell scroll list in malloc and free.
struct Scratch {
  std::vector<Vector3> local;
  std::vector<DrawVertex> vertices;
  std::vector<int> indices;
  std::vector<ClipVertex> poly, spare;
};

bool ClipByMask(const RectTransform& mask, DrawGeometry& g) {
  static thread_local Scratch s;
  Rect r = mask.rect();
  float x0 = r.x, x1 = r.x + r.width, y0 = r.y, y1 = r.y + r.height;
  s.local.resize(g.vertices.size());
  // Bits of the edges each point lies beyond; a bit all points share puts the whole graphic outside.
  unsigned outsideAll = g.vertices.empty() ? 0u : 15u, outsideAny = 0;
  for (std::size_t i = 0; i < g.vertices.size(); ++i) {
    const Vector3 p = s.local[i] = mask.InverseTransformPoint(g.vertices[i].position);
    unsigned code = (p.x < x0 ? 1u : 0u) | (p.x > x1 ? 2u : 0u) | (p.y < y0 ? 4u : 0u) | (p.y > y1 ? 8u : 0u);
    outsideAll &= code;
    outsideAny |= code;
  }
  if (!outsideAny) return !g.indices.empty();
  if (outsideAll) {
    g.vertices.clear();
    g.indices.clear();
    return false;
  }
  s.vertices.clear();
  s.indices.clear();
  std::vector<ClipVertex>& poly = s.poly;
  for (std::size_t t = 0; t + 2 < g.indices.size(); t += 3) {
    poly.clear();
    for (int k = 0; k < 3; ++k) {
      auto i = static_cast<std::size_t>(g.indices[t + k]);
      if (i >= g.vertices.size()) break;
      poly.push_back({s.local[i], g.vertices[i]});
    }
    if (poly.size() != 3) continue;
    ClipBy(poly, s.spare, [&](const Vector3& p) { return p.x - x0; });
    ClipBy(poly, s.spare, [&](const Vector3& p) { return x1 - p.x; });
    ClipBy(poly, s.spare, [&](const Vector3& p) { return p.y - y0; });
    ClipBy(poly, s.spare, [&](const Vector3& p) { return y1 - p.y; });
    if (poly.size() < 3) continue;
    int base = static_cast<int>(s.vertices.size());
    for (const ClipVertex& c : poly) s.vertices.push_back(c.v);
    for (std::size_t k = 1; k + 1 < poly.size(); ++k) {
      s.indices.push_back(base);
      s.indices.push_back(base + static_cast<int>(k));
      s.indices.push_back(base + static_cast<int>(k) + 1);
    }
  }
  // Swapped, not moved, so both sides keep their capacity for the next call.
  g.vertices.swap(s.vertices);
  g.indices.swap(s.indices);
  return !g.indices.empty();
}

}  // namespace

RectMask2D::RectMask2D() { Live().push_back(this); }

RectMask2D::~RectMask2D() { std::erase(Live(), this); }

bool RectMask2D::Clip(const RectTransform& graphic, DrawGeometry& geometry) {
  return EachMaskAbove(graphic, [&](const RectTransform& mask) { return ClipByMask(mask, geometry); });
}

bool RectMask2D::IsVisible(const RectTransform& graphic, Vector3 world) {
  return EachMaskAbove(graphic, [&](const RectTransform& mask) {
    Vector3 p = mask.InverseTransformPoint(world);
    Rect r = mask.rect();
    return !(p.x < r.x || p.x > r.x + r.width || p.y < r.y || p.y > r.y + r.height);
  });
}

bool RectMask2D::CopyTo(GameObject& target, const CopyMap&) const {
  target.AddComponent<RectMask2D>().SetEnabled(enabled());
  return true;
}

}  // namespace Engine
