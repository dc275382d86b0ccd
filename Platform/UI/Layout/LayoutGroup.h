// The base of layout groups: padding, child alignment, the children it places and the sizes it reports.
//
// The children are the active RectTransforms directly below it, in sibling order. Children are anchored
// and pivoted as they are; a placed child gets anchors at the group's top-left corner, so positions
// count from the top-left of the rectangle inside the padding. Every setter marks the layout for rebuild;
// so do enabling and disabling.
#pragma once

#include <vector>

#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Font/Font.h"
#include "Platform/UI/Layout/ILayoutElement.h"
#include "Platform/UI/RectOffset.h"

namespace Engine {
class RectTransform;
}

namespace Engine::UI {

class LayoutGroup : public ScriptBehaviour, public ILayoutElement, public ILayoutGroup {
 public:
  LayoutGroup();
  ~LayoutGroup() override;

  const RectOffset& padding() const { return padding_; }
  void SetPadding(RectOffset p);
  TextAnchor childAlignment() const { return childAlignment_; }
  void SetChildAlignment(TextAnchor a);

  RectTransform* rectTransform() const;
  // The children placed, as found by the latest input calculation.
  const std::vector<RectTransform*>& rectChildren() const { return rectChildren_; }

  void CalculateLayoutInputHorizontal() override;
  float minWidth() const override { return total_[0].min; }
  float preferredWidth() const override { return total_[0].preferred; }
  float flexibleWidth() const override { return total_[0].flexible; }
  float minHeight() const override { return total_[1].min; }
  float preferredHeight() const override { return total_[1].preferred; }
  float flexibleHeight() const override { return total_[1].flexible; }
  int layoutPriority() const override { return 0; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void SetDirty();
  void CopyLayoutGroupTo(LayoutGroup& copy) const;

  // The sizes reported on one axis (min and preferred at least 0).
  void SetLayoutInputForAxis(float min, float preferred, float flexible, int axis);
  // Places `child` at `pos` from the padded top-left edge along `axis`, `size` long.
  void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size);
  // Where children `requiredSpaceWithoutPadding` long start on `axis`, by the child alignment.
  float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;

 private:
  struct Totals {
    float min = 0, preferred = 0, flexible = -1;
  };
  RectOffset padding_;
  TextAnchor childAlignment_ = TextAnchor::UpperLeft;
  std::vector<RectTransform*> rectChildren_;
  Totals total_[2];
};

}  // namespace Engine::UI
