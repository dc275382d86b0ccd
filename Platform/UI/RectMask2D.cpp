// Clipping of canvas geometry by the rectangles of the masks above it (Sutherland-Hodgman per triangle,
// in each mask's local plane).
#include "Platform/UI/RectMask2D.h"

#include <array>
#include <vector>

#include "Platform/Core/GameObject.h"
#include "Platform/UI/RectTransform.h"

namespace Engine {
namespace {

// The enabled masks strictly above `rt`.
std::vector<const RectTransform*> MasksAbove(const RectTransform& rt) {
  std::vector<const RectTransform*> out;
  for (Transform* t = rt.parent(); t; t = t->parent()) {
    auto* mask = t->gameObject()->GetComponent<RectMask2D>();
    auto* mrt = dynamic_cast<const RectTransform*>(t);
    if (mask && mrt && mask->isActiveAndEnabled()) out.push_back(mrt);
  }
  return out;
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

// Keeps the part of `poly` where side(local) >= 0 (side is linear along an edge).
template <class Side>
void ClipBy(std::vector<ClipVertex>& poly, Side side) {
  std::vector<ClipVertex> out;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const ClipVertex& a = poly[i];
    const ClipVertex& b = poly[(i + 1) % poly.size()];
    float sa = side(a.local), sb = side(b.local);
    if (sa >= 0) out.push_back(a);
    if ((sa >= 0) != (sb >= 0)) out.push_back(Blend(a, b, sa / (sa - sb)));
  }
  poly = std::move(out);
}

bool ClipByMask(const RectTransform& mask, DrawGeometry& g) {
  Rect r = mask.rect();
  float x0 = r.x, x1 = r.x + r.width, y0 = r.y, y1 = r.y + r.height;
  std::vector<Vector3> local(g.vertices.size());
  bool allInside = true;
  for (std::size_t i = 0; i < g.vertices.size(); ++i) {
    local[i] = mask.InverseTransformPoint(g.vertices[i].position);
    const Vector3& p = local[i];
    allInside = allInside && p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
  }
  if (allInside) return !g.indices.empty();
  std::vector<DrawVertex> vertices;
  std::vector<int> indices;
  std::vector<ClipVertex> poly;
  for (std::size_t t = 0; t + 2 < g.indices.size(); t += 3) {
    poly.clear();
    for (int k = 0; k < 3; ++k) {
      auto i = static_cast<std::size_t>(g.indices[t + k]);
      if (i >= g.vertices.size()) break;
      poly.push_back({local[i], g.vertices[i]});
    }
    if (poly.size() != 3) continue;
    ClipBy(poly, [&](const Vector3& p) { return p.x - x0; });
    ClipBy(poly, [&](const Vector3& p) { return x1 - p.x; });
    ClipBy(poly, [&](const Vector3& p) { return p.y - y0; });
    ClipBy(poly, [&](const Vector3& p) { return y1 - p.y; });
    if (poly.size() < 3) continue;
    int base = static_cast<int>(vertices.size());
    for (const ClipVertex& c : poly) vertices.push_back(c.v);
    for (std::size_t k = 1; k + 1 < poly.size(); ++k) {
      indices.push_back(base);
      indices.push_back(base + static_cast<int>(k));
      indices.push_back(base + static_cast<int>(k) + 1);
    }
  }
  g.vertices = std::move(vertices);
  g.indices = std::move(indices);
  return !g.indices.empty();
}

}  // namespace

bool RectMask2D::Clip(const RectTransform& graphic, DrawGeometry& geometry) {
  for (const RectTransform* mask : MasksAbove(graphic))
    if (!ClipByMask(*mask, geometry)) return false;
  return true;
}

bool RectMask2D::IsVisible(const RectTransform& graphic, Vector3 world) {
  for (const RectTransform* mask : MasksAbove(graphic)) {
    Vector3 p = mask->InverseTransformPoint(world);
    Rect r = mask->rect();
    if (p.x < r.x || p.x > r.x + r.width || p.y < r.y || p.y > r.y + r.height) return false;
  }
  return true;
}

bool RectMask2D::CopyTo(GameObject& target, const CopyMap&) const {
  target.AddComponent<RectMask2D>().SetEnabled(enabled());
  return true;
}

}  // namespace Engine
