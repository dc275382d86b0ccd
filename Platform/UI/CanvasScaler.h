// Sets the scale factor of the root canvas on its object: a constant one (constant pixel size), or one
// made from the screen size against a reference resolution (scale with screen size: match the width,
// the height or a blend of both in log space, or expand or shrink to fit). Applied when enabled and
// every frame, before the canvas is fitted.
#pragma once

#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Core/Vector2.h"

namespace Engine::UI {

class CanvasScaler : public ScriptBehaviour {
 public:
  enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
  enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1;
  Vector2 referenceResolution{800, 600};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0;
  float referencePixelsPerUnit = 100;

  // The factor for a screen of this size.
  float ScaleFor(float width, float height) const;
  void Handle();

 protected:
  void OnEnable() override { Handle(); }
  void Update() override { Handle(); }
  bool CopyTo(GameObject& target, const CopyMap& map) const override;
};

}  // namespace Engine::UI
