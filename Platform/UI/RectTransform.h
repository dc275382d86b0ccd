// A Transform with a rectangle: anchors in the parent's rectangle, pivot, size delta and offsets.
//
// The anchored position is the pivot's place relative to the anchor reference point (the anchors
// blended by the pivot); it is kept in the local position, so moving the transform moves it too.
// Changing the anchors or the pivot keeps the anchored position (the rectangle moves).
// A change of the rectangle (size, anchors, pivot, offsets) keeps the anchored positions of the
// RectTransforms below it, so children built before their parent was fitted still sit at their anchors.
// A parent that is not a RectTransform counts as a zero-sized rectangle at its origin.
#pragma once

#include "Platform/Core/Rect.h"
#include "Platform/Core/Transform.h"
#include "Platform/Core/Vector2.h"
#include "Platform/Core/Vector3.h"

namespace Engine {

class RectTransform : public Transform {
 public:
  RectTransform() = default;

  Vector2 anchorMin() const { return anchorMin_; }
  void SetAnchorMin(Vector2 v);
  Vector2 anchorMax() const { return anchorMax_; }
  void SetAnchorMax(Vector2 v);
  Vector2 pivot() const { return pivot_; }
  void SetPivot(Vector2 v);
  Vector2 sizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vector2 v);
  Vector2 anchoredPosition() const;
  void SetAnchoredPosition(Vector2 v);
  Vector3 anchoredPosition3D() const;
  void SetAnchoredPosition3D(Vector3 v);
  Vector2 offsetMin() const;
  void SetOffsetMin(Vector2 v);
  Vector2 offsetMax() const;
  void SetOffsetMax(Vector2 v);

  // The rectangle in local space (relative to the pivot).
  Rect rect() const;
  // The four corners in world space: bottom-left, top-left, top-right, bottom-right.
  void GetWorldCorners(Vector3 out[4]) const;
  // Whether a world point (x, y) lies inside the rectangle (no rotation out of the screen plane).
  bool ContainsWorldPoint(Vector2 world) const;

  std::unique_ptr<Transform> CopyLocal() const override;

 private:
  Rect ParentRect() const;
  Vector2 AnchorReference() const;
  Vector2 AnchorReferenceIn(const Rect& parentRect) const;
  Rect RectIn(const Rect& parentRect) const;
  template <class Change>
  void Reshape(Change&& change);
  void ChildrenFollow(const Rect& before, const Rect& after);
  void FollowParent(const Rect& parentBefore, const Rect& parentAfter);
  Vector2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f}, sizeDelta_{100, 100};
};

}  // namespace Engine
