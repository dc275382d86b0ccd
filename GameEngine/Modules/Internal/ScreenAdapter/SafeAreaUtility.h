// Safe-area arithmetic: the platform's safe area or the built-in one (side margins on very wide or tall
// screens), and the scale of a match-width-or-height canvas.
#pragma once

#include "Platform/Core/Rect.h"

namespace Engine::UI {
class CanvasScaler;
}

namespace Lumeko::Modules::ScreenAdapter {

class SafeAreaUtility {
 public:
  static Engine::Rect GetSafeArea(float distanceToEdge, bool isDefaultMode = false);
  static Engine::Rect GetSafeAreaCustom(float distanceToEdge);
  static Engine::Rect ScaleSafeArea(Engine::Rect safeArea, const Engine::UI::CanvasScaler& canvasScaler);
  static float CalculateSale(const Engine::UI::CanvasScaler& canvasScaler);
};

}  // namespace Lumeko::Modules::ScreenAdapter
