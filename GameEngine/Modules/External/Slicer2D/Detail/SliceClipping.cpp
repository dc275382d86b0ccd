#include "GameEngine/Modules/External/Slicer2D/Detail/SliceClipping.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "GameEngine/Modules/External/MathLib/Geometric.h"
#include "GameEngine/Modules/External/Slicer2D/SliceMath.h"
#include "Platform/Log/Debug.h"

namespace Lumeko::Modules::External::Slice2D::Detail {

using Engine::Vector3;
using MathLib::Geometric;

namespace {

// Whether the angle between p1 - p2 and q1 - q2 is exactly 0 or 180 degrees: acos of the clamped
// cosine, times 57.29578, in single precision; 0 when the lengths' product is below 1e-15. For a
// float cosine c inside (-1, 1) that angle lies in [0.0198, 179.98], so only c = +-1 can give 0 or 180,
// and acos(-1) in single precision times 57.29578 is exactly 180: testing c is the same test.
// `from` and `to` are the two differences, `sqFrom` and `sqTo` their squared lengths.
bool Parallel(Vector3 from, float sqFrom, Vector3 to, float sqTo) {
  const float product = sqFrom * sqTo;
  const float dot = Vector3::Dot(from, to);
  // Most pairs are far from parallel: c^2 below 0.98 (computed exactly in double) leaves c well
  // inside (-1, 1) whatever the rounding below, and a product above 1e-28 keeps the length test false.
  if (static_cast<double>(product) > 1e-28 &&
      static_cast<double>(dot) * dot < 0.98 * static_cast<double>(sqFrom) * static_cast<double>(sqTo))
    return false;
  float denominator = static_cast<float>(std::sqrt(static_cast<double>(product)));
  if (denominator < 1e-15f) return true;
  float c = dot / denominator;
  return c >= 1 || c <= -1;
}

float SqrDist(const Vector2D& a, const Vector2D& b) {
  float dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// Ascending, with NaN last: a zero-length edge gives 0/0 for the squared ratio of a point on it, and
// the order must stay a strict weak one whatever the input.
bool Before(float a, float b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

}  // namespace

SliceClipping::Index SliceClipping::NewNode(Vector2D data) {
  nodes_.emplace_back(std::move(data));
  return static_cast<Index>(nodes_.size() - 1);
}

void SliceClipping::Collect(const Polygon& A, const Polygon& B) {
  const std::size_t na = A.size(), nb = B.size();
  // Each clip edge's difference q1 - q2 and its squared length, once per call.
  clipEdges_.resize(nb);
  for (std::size_t l = 0; l < nb; ++l) {
    Vector3 d = B[l] - B[(l + 1) % nb];
    clipEdges_[l] = {d, d.sqrMagnitude()};
  }
  IntersectionType toggle = IntersectionType::IN;
  auto file = [&](Index idx, IntersectionType type, std::size_t k, std::size_t l) {
    if (type == IntersectionType::OUT) outList.push_back(idx);
    else if (type == IntersectionType::IN) inList.push_back(idx);
    intersectList1[k].push_back(idx);
    intersectList2[l].push_back(idx);
  };
  for (std::size_t k = 0; k < na; ++k) {
    const Vector3 p1 = A[k], p2 = A[(k + 1) % na];
    const Vector3 from = p1 - p2;
    const float sqFrom = from.sqrMagnitude();
    for (std::size_t l = 0; l < nb; ++l) {
      const Vector3 q1 = B[l], q2 = B[(l + 1) % nb];
      if (Geometric::LineLine(p1, p2, q1, q2)) {
        Vector2D c = SliceMath::GetCrossPoint(p1, p2, q1, q2);
        IntersectionType type = c.type;
        file(NewNode(std::move(c)), type, k, l);
        continue;
      }
      if (!Parallel(from, sqFrom, clipEdges_[l].difference, clipEdges_[l].sqrLength)) continue;
      // End points lying on the other edge, in this order; squared ratios, as lengths include z.
      auto add = [&](Vector3 at, float crossA, float crossB) {
        v = Vector2D(at.x, at.y, crossA, crossB, std::string(), toggle);
        file(NewNode(v), toggle, k, l);
        toggle = toggle == IntersectionType::IN ? IntersectionType::OUT : IntersectionType::IN;
      };
      if (Geometric::PointInLine(p1, q1, q2)) add(p1, 0, (p1 - q1).sqrMagnitude() / (q2 - q1).sqrMagnitude());
      if (Geometric::PointInLine(q1, p1, p2)) add(q1, (q1 - p1).sqrMagnitude() / (p2 - p1).sqrMagnitude(), 0);
      if (Geometric::PointInLine(p2, q1, q2)) add(p2, 1, (p2 - q1).sqrMagnitude() / (q2 - q1).sqrMagnitude());
      if (Geometric::PointInLine(q2, p1, p2)) add(q2, (q2 - p1).sqrMagnitude() / (p2 - p1).sqrMagnitude(), 1);
    }
  }
}

SliceClipping::Node* SliceClipping::LinkRing(const Polygon& poly, std::vector<std::vector<Index>>& slots, bool subject) {
  Node* first = nullptr;
  Node* last = nullptr;
  auto link = [&](Node* n) {
    if (!first) first = n;
    if (last) {
      if (subject) {
        last->NextCliped = n;
        n->PrevCliped = last;
      } else {
        last->NextClip = n;
        n->PrevClip = last;
      }
    }
    last = n;
  };
  for (std::size_t i = 0; i < poly.size(); ++i) {
    link(&nodes_[NewNode(Vector2D(poly[i].x, poly[i].y, 0, 0, std::string(), IntersectionType::NONE))]);
    std::vector<Index>& slot = slots[i];
    if (subject)
      std::sort(slot.begin(), slot.end(), [this](Index a, Index b) { return Before(nodes_[a].Data.crossA, nodes_[b].Data.crossA); });
    else
      std::sort(slot.begin(), slot.end(), [this](Index a, Index b) { return Before(nodes_[a].Data.crossB, nodes_[b].Data.crossB); });
    for (Index idx : slot) link(&nodes_[idx]);
  }
  if (first) link(first);
  return first;
}

void SliceClipping::Trace(PolyCollectionType collectionType, std::size_t capacity, std::size_t limit) {
  const bool isUnion = collectionType == PolyCollectionType::AUNIONB;
  for (Index startIdx : inList) {
    Node* start = &nodes_[startIdx];
    Ring polygon;
    polygon.reserve(capacity);
    Node* cur = start;
    bool subject = true;
    bool closed = false;
    while (cur && polygon.size() < limit) {
      polygon.push_back(cur);
      cur = subject ? cur->PrevCliped : (isUnion ? cur->PrevClip : cur->NextClip);
      if (!cur) break;
      if (cur->Data.type != IntersectionType::NONE) subject = !subject;
      if (cur == start) {
        closed = true;
        break;
      }
    }
    if (!closed) {
      Engine::Debug::LogWarning("Slicer2D: a clipping walk from (" + std::to_string(start->Data.x) + ", " +
                                std::to_string(start->Data.y) + ") did not come back within " +
                                std::to_string(limit) + " nodes; that ring is dropped");
      continue;
    }
    OptimizePolygon(polygon);
    if (polygon.size() >= 3) tmpResult.push_back(std::move(polygon));
  }
}

std::vector<SliceClipping::PolygonRef> SliceClipping::WeilerAtherton(const PolygonRef& cliped, const PolygonRef& clip,
                                                                    PolyCollectionType collectionType) {
  Polygon& A = *cliped;
  Polygon& B = *clip;
  Geometric::MakeAntiClockwise(A);
  Geometric::MakeAntiClockwise(B);

  tmpResult.clear();
  inList.clear();
  outList.clear();
  nodes_.clear();
  intersectList1.resize(A.size());
  for (auto& slot : intersectList1) slot.clear();
  intersectList2.resize(B.size());
  for (auto& slot : intersectList2) slot.clear();

  Collect(A, B);
  if (inList.empty() || inList.size() != outList.size()) return {cliped};

  const std::size_t crossings = nodes_.size();
  nodes_.reserve(crossings + A.size() + B.size());  // no node moves once links are taken
  LinkRing(A, intersectList1, true);
  LinkRing(B, intersectList2, false);

  if (collectionType == PolyCollectionType::AUNIONB || collectionType == PolyCollectionType::ASUBB)
    Trace(collectionType, A.size() + B.size(), (A.size() + crossings) + (B.size() + crossings));
  FinalCheckDuplicate(tmpResult);

  std::vector<PolygonRef> result;
  result.reserve(tmpResult.size());
  for (const Ring& ring : tmpResult) {
    auto poly = std::make_shared<Polygon>();
    poly->reserve(ring.size());
    for (const Node* n : ring) poly->push_back({n->Data.x, n->Data.y, 0});
    result.push_back(std::move(poly));
  }
  return result;
}

void SliceClipping::OptimizePolygon(Ring& polygon) {
  const std::size_t n = polygon.size();
  std::vector<Node*> marked;
  for (std::size_t i = 0; i < n; ++i) {
    Node* node = polygon[i];
    IntersectionType t = node->Data.type;
    if (t != IntersectionType::IN && t != IntersectionType::OUT) continue;
    const Vector2D& prev = polygon[(i + n - 1) % n]->Data;
    const Vector2D& next = polygon[(i + 1) % n]->Data;
    if (SqrDist(node->Data, prev) < 5e-5f || SqrDist(node->Data, next) < 5e-5f) marked.push_back(node);
  }
  if (marked.empty()) return;
  for (Node* m : marked) {
    auto it = std::find(polygon.begin(), polygon.end(), m);
    if (it != polygon.end()) polygon.erase(it);
  }
  polygon.shrink_to_fit();
}

void SliceClipping::FinalCheckDuplicate(std::vector<Ring>& polys) {
  // "Has a node at exactly this (x, y)" through each ring's points sorted once, instead of a scan of
  // the other ring per node: rings traced from every IN node are long and mostly alike. Exact float
  // equality: -0 matches +0 (both are stored as +0 here) and NaN matches nothing (left out).
  using Key = std::pair<float, float>;
  keys_.resize(polys.size());
  for (std::size_t r = 0; r < polys.size(); ++r) {
    std::vector<Key>& k = keys_[r];
    k.clear();
    for (const Node* n : polys[r])
      if (!std::isnan(n->Data.x) && !std::isnan(n->Data.y)) k.emplace_back(n->Data.x + 0.0f, n->Data.y + 0.0f);
    std::sort(k.begin(), k.end());
  }
  for (std::size_t i = 0; i < polys.size(); ++i) {
    remove.clear();
    const Ring& ring = polys[i];
    for (std::size_t j = 0; j < polys.size(); ++j) {
      if (j == i || polys[j].size() != ring.size()) continue;
      const std::vector<Key>& other = keys_[j];
      bool all = true;
      for (const Node* a : ring) {
        Key key{a->Data.x + 0.0f, a->Data.y + 0.0f};
        if (std::isnan(key.first) || std::isnan(key.second) || !std::binary_search(other.begin(), other.end(), key)) {
          all = false;
          break;
        }
      }
      if (all) remove.push_back(j);
    }
    if (remove.empty()) continue;
    for (auto it = remove.rbegin(); it != remove.rend(); ++it) {
      polys.erase(polys.begin() + static_cast<std::ptrdiff_t>(*it));
      keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(*it));
    }
    polys.shrink_to_fit();
    remove.clear();
  }
}

}  // namespace Lumeko::Modules::External::Slice2D::Detail
