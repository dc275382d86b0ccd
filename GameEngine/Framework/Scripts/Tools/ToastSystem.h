// A half-transparent bar with a line of text on the UI root that drifts up and is gone after a few
// seconds. With no root canvas it warns and shows nothing.
#pragma once

#include <string>

namespace Engine {
class GameObject;
}

namespace Lumeko::Framework::Tools {

class ToastSystem {
 public:
  // The bar "ToastSystem" (null when nothing was shown).
  static Engine::GameObject* Show(const std::string& str, float duration = 5);
};

}  // namespace Lumeko::Framework::Tools
