// Keeps its RectTransform at `aspectRatio` (width / height): by width, by height, inside or around its
// parent's rectangle. Applied when enabled, when a value changes through the setters, and every frame.
#pragma once

#include "Platform/Core/ScriptBehaviour.h"

namespace Engine::UI {

class AspectRatioFitter : public ScriptBehaviour {
 public:
  enum class AspectMode { None = 0, WidthControlsHeight = 1, HeightControlsWidth = 2, FitInParent = 3, EnvelopeParent = 4 };
  AspectMode aspectMode() const { return mode_; }
  void SetAspectMode(AspectMode m) { mode_ = m; Apply(); }
  float aspectRatio() const { return ratio_; }
  void SetAspectRatio(float r) { ratio_ = r; Apply(); }
  void Apply();

 protected:
  void OnEnable() override { Apply(); }
  void LateUpdate() override { Apply(); }
  bool CopyTo(GameObject& target, const CopyMap& map) const override;

 private:
  AspectMode mode_ = AspectMode::None;
  float ratio_ = 1;
};

}  // namespace Engine::UI
