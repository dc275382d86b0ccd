// The slicer's polygon clipping (Weiler-Atherton) with its clean-up steps, and the scratch state a
// slicer keeps for it. Internal to the slicer: not registered, not for scripts.
//
// WeilerAtherton (A, B, type) makes A and B anticlockwise in place, collects the crossings of every
// edge pair (a full |A| x |B| double loop; proper crossings from SliceMath::GetCrossPoint, and the end
// points of parallel edges lying on each other, typed by a toggle that flips after each), links both
// rings, and for AUNIONB and ASUBB walks one ring from every IN node: back along the subject, and along
// the clip backwards (union) or forwards (difference), switching rings at each crossing, until the walk
// is back at its start. Rings come out clockwise, each starting at its IN node.
//
// Invariants:
//  - Crossings that do not pair up (none, or unequal IN and OUT counts) give back A itself, the one
//    element of the result; nothing is traced.
//  - A walk that visits more nodes than both rings hold without coming back is degenerate input: the
//    ring is dropped with a warning, so every call ends.
//  - Nodes live in this object's store and only for one call; the scratch lists keep their memory
//    from call to call. One call at a time (main thread).
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "GameEngine/Modules/External/Slicer2D/DbNode.h"
#include "GameEngine/Modules/External/Slicer2D/PolyCollectionType.h"
#include "GameEngine/Modules/External/Slicer2D/Vector2D.h"
#include "Platform/Core/Vector3.h"

namespace Lumeko::Modules::External::Slice2D::Detail {

class SliceClipping {
 public:
  using Polygon = std::vector<Engine::Vector3>;
  using PolygonRef = std::shared_ptr<Polygon>;
  using Node = DbNode<Vector2D>;
  using Ring = std::vector<Node*>;

  // `cliped` is the subject A, `clip` the clip polygon B; both non-null. The rings are new polygons of
  // (x, y, 0), except the unpaired case, which gives `cliped` itself.
  std::vector<PolygonRef> WeilerAtherton(const PolygonRef& cliped, const PolygonRef& clip,
                                         PolyCollectionType collectionType);

  // Removes crossing nodes (IN or OUT) closer than 5e-5 (squared) to a neighbour in the unchanged ring,
  // each marked node by its first occurrence.
  static void OptimizePolygon(Ring& polygon);
  // For each ring in turn (by index, as the list shrinks), removes the other rings of its size that hold
  // every one of its points at exactly the same (x, y). The ring itself stays, so of equal rings the
  // first is kept.
  void FinalCheckDuplicate(std::vector<Ring>& polys);

  // The traced rings of the last call, before they were turned into polygons.
  const std::vector<Ring>& LastRings() const { return tmpResult; }

 private:
  using Index = std::uint32_t;

  Index NewNode(Vector2D data);
  void Collect(const Polygon& A, const Polygon& B);
  Node* LinkRing(const Polygon& poly, std::vector<std::vector<Index>>& slots, bool subject);
  void Trace(PolyCollectionType collectionType, std::size_t capacity, std::size_t limit);

  std::vector<Ring> tmpResult;
  std::vector<std::vector<Index>> intersectList1;  // per subject edge, nodes by store index
  std::vector<std::vector<Index>> intersectList2;  // per clip edge
  std::vector<Index> inList, outList;
  std::vector<std::size_t> remove;
  Vector2D v;
  std::vector<Node> nodes_;  // the call's nodes; sized before any link is taken, so addresses hold
  struct ClipEdge {
    Engine::Vector3 difference;  // q1 - q2
    float sqrLength = 0;
  };
  std::vector<ClipEdge> clipEdges_;
  std::vector<std::vector<std::pair<float, float>>> keys_;  // FinalCheckDuplicate: each ring's points, sorted
};

}  // namespace Lumeko::Modules::External::Slice2D::Detail
