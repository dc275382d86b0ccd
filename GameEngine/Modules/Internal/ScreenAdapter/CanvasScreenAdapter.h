// Switches the canvas scaler on its object between matching the screen's width and its height by the
// screen's height-to-width ratio (above the threshold: the width).
#pragma once

#include "GameEngine/Modules/Internal/ScreenAdapter/BaseScreenAdapter.h"
#include "Platform/Core/Handle.h"

namespace Engine::UI {
class CanvasScaler;
}

namespace Lumeko::Modules::ScreenAdapter {

class CanvasScreenAdapter : public BaseScreenAdapter {
 public:
  ScreenAdapterType screenAdapterType = ScreenAdapterType::Adapter16x9;
  void OnAwake() override;
  void CheckScale(float width, float height) override;
  float scale() const { return _scale; }
  float currentScale() const { return _currentScale; }

 private:
  Engine::Handle<Engine::UI::CanvasScaler> _canvasScaler;
  float _scale = 0.57f;
  float _currentScale = 0;
};

}  // namespace Lumeko::Modules::ScreenAdapter
