/*
 * Derives a rectangle from its parent's rectangle, the anchors, the pivot and the size delta, and
 * converts between anchored and local positions. Nothing derived is stored: rect() asks the parent
 * for its rectangle, which asks its own parent, up the chain. Setters that alter the rectangle go
 * through Reshape, which compares it before and after and passes the difference down the tree, so
 * each child moves with its anchors. Writing a field directly skips that step.
 */
#include "Platform/UI/RectTransform.h"

namespace Engine {

// The old rectangle must be measured before `change` runs, because rect() reads the fields being
// changed.
template <class Change>
void RectTransform::Reshape(Change&& change) {
  Rect before = rect();
  change();
  ChildrenFollow(before, rect());
}

void RectTransform::SetAnchorMin(Vector2 v) {
  Reshape([&] {
    Vector2 keep = anchoredPosition();
    anchorMin_ = v;
    SetAnchoredPosition(keep);
  });
}
void RectTransform::SetAnchorMax(Vector2 v) {
  Reshape([&] {
    Vector2 keep = anchoredPosition();
    anchorMax_ = v;
    SetAnchoredPosition(keep);
  });
}
void RectTransform::SetPivot(Vector2 v) {
  Reshape([&] {
    Vector2 keep = anchoredPosition();
    pivot_ = v;
    SetAnchoredPosition(keep);
  });
}
void RectTransform::SetSizeDelta(Vector2 v) {
  Reshape([&] { sizeDelta_ = v; });
}

void RectTransform::ChildrenFollow(const Rect& before, const Rect& after) {
  // An unchanged rectangle ends the walk here, for example at a child of fixed size and pivot
  // below a resized parent.
  if (before == after) return;
  for (std::size_t i = 0; i < childCount(); ++i)
    if (auto* child = dynamic_cast<RectTransform*>(GetChild(i))) child->FollowParent(before, after);
}

// Keeps the anchored position across the parent's change, then lets this rectangle's children follow
// its own change (a stretched child changes size with its parent).
void RectTransform::FollowParent(const Rect& parentBefore, const Rect& parentAfter) {
  // If the parent's x range goes from -50..50 to 0..200, a centred anchor goes from 0 to 100, so
  // local x grows by 100.
  Vector2 from = AnchorReferenceIn(parentBefore), to = AnchorReferenceIn(parentAfter);
  Vector3 lp = localPosition();
  SetLocalPosition({lp.x + to.x - from.x, lp.y + to.y - from.y, lp.z});
  ChildrenFollow(RectIn(parentBefore), RectIn(parentAfter));
}

Rect RectTransform::ParentRect() const {
  if (auto* p = dynamic_cast<RectTransform*>(parent())) return p->rect();
  return {0, 0, 0, 0};
}

Vector2 RectTransform::AnchorReference() const { return AnchorReferenceIn(ParentRect()); }

Vector2 RectTransform::AnchorReferenceIn(const Rect& pr) const {
  // Anchors 0 and 1 with pivot 0.25 blend to 0.25; in a parent with x -400 and width 800 the
  // reference is -200.
  Vector2 a{anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x,
            anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y};
  return {pr.x + a.x * pr.width, pr.y + a.y * pr.height};
}

Vector2 RectTransform::anchoredPosition() const {
  Vector3 lp = localPosition();
  Vector2 ref = AnchorReference();
  return {lp.x - ref.x, lp.y - ref.y};
}
// No Reshape here: rect() is relative to the pivot, so moving leaves it unchanged.
void RectTransform::SetAnchoredPosition(Vector2 v) {
  Vector2 ref = AnchorReference();
  Vector3 lp = localPosition();
  SetLocalPosition({v.x + ref.x, v.y + ref.y, lp.z});
}
Vector3 RectTransform::anchoredPosition3D() const {
  Vector2 a = anchoredPosition();
  return {a.x, a.y, localPosition().z};
}
void RectTransform::SetAnchoredPosition3D(Vector3 v) {
  SetAnchoredPosition({v.x, v.y});
  Vector3 lp = localPosition();
  SetLocalPosition({lp.x, lp.y, v.z});
}

Vector2 RectTransform::offsetMin() const {
  Vector2 a = anchoredPosition();
  return {a.x - sizeDelta_.x * pivot_.x, a.y - sizeDelta_.y * pivot_.y};
}
void RectTransform::SetOffsetMin(Vector2 v) {
  Reshape([&] {
    // Taken before the size changes, since offsetMin() reads it. With pivot 0.5 and d = 10, the
    // size drops by 10 and the position rises by 5, so the max edge stays put.
    Vector2 d = v - offsetMin();
    sizeDelta_ = sizeDelta_ - d;
    Vector2 a = anchoredPosition();
    SetAnchoredPosition({a.x + d.x * (1 - pivot_.x), a.y + d.y * (1 - pivot_.y)});
  });
}
Vector2 RectTransform::offsetMax() const {
  Vector2 a = anchoredPosition();
  return {a.x + sizeDelta_.x * (1 - pivot_.x), a.y + sizeDelta_.y * (1 - pivot_.y)};
}
void RectTransform::SetOffsetMax(Vector2 v) {
  Reshape([&] {
    Vector2 d = v - offsetMax();
    sizeDelta_ = sizeDelta_ + d;
    Vector2 a = anchoredPosition();
    SetAnchoredPosition({a.x + d.x * pivot_.x, a.y + d.y * pivot_.y});
  });
}

Rect RectTransform::rect() const { return RectIn(ParentRect()); }

Rect RectTransform::RectIn(const Rect& pr) const {
  // Anchors 0 to 1 in an 800 wide parent with size delta -20 give 780; equal anchors give the size
  // delta itself.
  float w = (anchorMax_.x - anchorMin_.x) * pr.width + sizeDelta_.x;
  float h = (anchorMax_.y - anchorMin_.y) * pr.height + sizeDelta_.y;
  return {-pivot_.x * w, -pivot_.y * h, w, h};
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
  Rect r = rect();
  out[0] = TransformPoint({r.x, r.y, 0});
  out[1] = TransformPoint({r.x, r.y + r.height, 0});
  out[2] = TransformPoint({r.x + r.width, r.y + r.height, 0});
  out[3] = TransformPoint({r.x + r.width, r.y, 0});
}

bool RectTransform::ContainsWorldPoint(Vector2 world) const {
  // Borrows this object's z, as the caller gives only x and y. Points on the edges count as
  // inside.
  Vector3 local = InverseTransformPoint({world.x, world.y, position().z});
  Rect r = rect();
  return local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y && local.y <= r.y + r.height;
}

std::unique_ptr<Transform> RectTransform::CopyLocal() const {
  auto copy = std::make_unique<RectTransform>();
  // The local position is copied as it is, so the anchored position matches only under an equal
  // parent rectangle.
  copy->SetLocalPosition(localPosition());
  copy->SetLocalRotation(localRotation());
  copy->SetLocalScale(localScale());
  copy->anchorMin_ = anchorMin_;
  copy->anchorMax_ = anchorMax_;
  copy->pivot_ = pivot_;
  copy->sizeDelta_ = sizeDelta_;
  return copy;
}

}  // namespace Engine
