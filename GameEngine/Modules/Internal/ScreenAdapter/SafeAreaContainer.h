// Fits a UI rectangle to the screen's safe area (the platform's, or the built-in one), in the units of
// the match-width-or-height canvas scaler above it; a safe area within 0.1 pixel of the last one fits
// nothing again.
#pragma once

#include "GameEngine/Modules/Internal/ScreenAdapter/BaseScreenAdapter.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/Rect.h"
#include "Platform/Core/Event.h"

namespace Engine::UI {
class CanvasScaler;
}

namespace Lumeko::Modules::ScreenAdapter {

class SafeAreaContainer : public BaseScreenAdapter {
 public:
  static constexpr float DISTANCE_TO_EDGE = 66;
  enum class FitMode { All = 0, Width = 1, Height = 2 };
  enum class EditorTestMode { SystemSafeArea = 0, FrameworkDefault = 1 };

  Engine::Event<void()> OnSafeAreaChange;
  FitMode fitMode = FitMode::All;
  EditorTestMode _testMode = EditorTestMode::SystemSafeArea;

  void OnAwake() override;
  void CheckScale(float width, float height) override;
  const Engine::Rect& lastSafeArea() const { return _lastSafeArea; }

 private:
  Engine::Handle<Engine::UI::CanvasScaler> _canvasScaler;
  Engine::Rect _lastSafeArea{};
};

}  // namespace Lumeko::Modules::ScreenAdapter
