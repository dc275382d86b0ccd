// The layout group base: its children, the sizes it reports, placing a child along an axis.
#include "Platform/UI/Layout/LayoutGroup.h"

#include <algorithm>

#include "Platform/Core/GameObject.h"
#include "Platform/UI/Layout/LayoutControllers.h"
#include "Platform/UI/Layout/LayoutRebuilder.h"
#include "Platform/UI/RectTransform.h"

namespace Engine::UI {

// Keeps each group listed in LayoutControllers for its lifetime and gives layout groups their
// shared measuring and placing steps. The horizontal input calculation collects the active
// children, and the list stays as it is until the next one, so it must run before anything reads
// rectChildren. Sizes stored per axis are what the parent's layout reads back, while the offset
// and placing helpers turn padding and alignment into child rectangles. Setters and enabling queue
// a rebuild instead of laying out at once.
LayoutGroup::LayoutGroup() { LayoutControllers::Groups().push_back(this); }
LayoutGroup::~LayoutGroup() { std::erase(LayoutControllers::Groups(), this); }

RectTransform* LayoutGroup::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

void LayoutGroup::SetPadding(RectOffset p) {
  padding_ = p;
  SetDirty();
}

void LayoutGroup::SetChildAlignment(TextAnchor a) {
  childAlignment_ = a;
  SetDirty();
}

void LayoutGroup::SetDirty() {
  // An inactive group is not queued; OnEnable marks it once it comes back.
  if (gameObject() && gameObject()->activeInHierarchy()) LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void LayoutGroup::OnEnable() {
  LayoutRebuilder::InstallStep();
  SetDirty();
}

// The parent's layout no longer holds this group's sizes.
void LayoutGroup::OnDisable() {
  if (auto* parent = dynamic_cast<RectTransform*>(transform()->parent())) LayoutRebuilder::MarkLayoutForRebuild(parent);
}

void LayoutGroup::CalculateLayoutInputHorizontal() {
  rectChildren_.clear();
  Transform* t = transform();
  for (std::size_t i = 0; i < t->childCount(); ++i) {
    auto* child = dynamic_cast<RectTransform*>(t->GetChild(i));
    if (child && child->gameObject()->activeInHierarchy()) rectChildren_.push_back(child);
  }
}

void LayoutGroup::SetLayoutInputForAxis(float min, float preferred, float flexible, int axis) {
  // An empty group with spacing, or negative padding, would report a size below zero.
  total_[axis].min = std::max(0.f, min);
  total_[axis].preferred = std::max(total_[axis].min, preferred);
  // Not clamped, because a negative flexible size means "not given" to LayoutUtility.
  total_[axis].flexible = flexible;
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
  child.SetAnchorMin({0, 1});
  child.SetAnchorMax({0, 1});
  Vector2 sd = child.sizeDelta();
  (axis == 0 ? sd.x : sd.y) = size;
  child.SetSizeDelta(sd);
  Vector2 ap = child.anchoredPosition();
  Vector2 pivot = child.pivot();
  // `pos` is the child's near edge, but anchoredPosition locates its pivot: pos 10, size 40 and
  // pivot 0.5 give x = 30, or y = -30 as y grows upwards.
  if (axis == 0) ap.x = pos + size * pivot.x;
  else ap.y = -pos - size * (1 - pivot.y);
  child.SetAnchoredPosition(ap);
}

float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
  RectTransform* rt = rectTransform();
  float available = rt ? (axis == 0 ? rt->rect().width : rt->rect().height) : 0;
  float required = requiredSpaceWithoutPadding + (axis == 0 ? padding_.horizontal() : padding_.vertical());
  int a = static_cast<int>(childAlignment_);
  // The value counts row by row, three to a row: 5 gives 5 % 3 = 2, so 1.0 across (right), and 5 /
  // 3 = 1, so 0.5 down (middle).
  float along = axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
  // With 200 available, 100 of children and padding of 10 on both sides, centring gives 10 + 80 *
  // 0.5 = 50. Children that overflow make the difference negative and, unless aligned to the
  // start, begin before the padding.
  return (axis == 0 ? padding_.left : padding_.top) + (available - required) * along;
}

void LayoutGroup::CopyLayoutGroupTo(LayoutGroup& copy) const {
  copy.SetEnabled(enabled());
  copy.padding_ = padding_;
  copy.childAlignment_ = childAlignment_;
}

}  // namespace Engine::UI
