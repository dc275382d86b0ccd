// Sizes its own RectTransform, per axis, to the min or preferred size its object's layout elements
// report (a group's, a text's, an image's); an unconstrained axis is left alone. The size is set with the
// current anchors, around the pivot, and never below 0.
#pragma once

#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Reflection/TypeBuilder.h"
#include "Platform/UI/Layout/ILayoutElement.h"

namespace Engine {
class RectTransform;
}

namespace Engine::UI {

class ContentSizeFitter : public ScriptBehaviour, public ILayoutSelfController {
 public:
  enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
  ContentSizeFitter();
  ~ContentSizeFitter() override;

  FitMode horizontalFit() const { return fit_[0]; }
  void SetHorizontalFit(FitMode m);
  FitMode verticalFit() const { return fit_[1]; }
  void SetVerticalFit(FitMode m);

  void SetLayoutHorizontal() override { FitAlongAxis(0); }
  void SetLayoutVertical() override { FitAlongAxis(1); }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  bool CopyTo(GameObject& target, const CopyMap& map) const override;

 private:
  void FitAlongAxis(int axis);
  void SetDirty();
  FitMode fit_[2] = {FitMode::Unconstrained, FitMode::Unconstrained};
};

LUMEKO_REFLECTABLE(ContentSizeFitter);

}  // namespace Engine::UI
