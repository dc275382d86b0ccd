// The pointer state the UI event system reads: mouse position (the primary touch on touch screens)
// and the button flags. Main-thread only.
#pragma once

#include "Platform/Core/Vector3.h"

namespace Engine {

class Input {
 public:
  static Vector3 mousePosition();
  static void SetMousePosition(Vector3 position);
  static bool GetMouseButton(int button);
  static void SetMouseButton(int button, bool held);
  static Vector2 mouseScrollDelta();
  static void SetMouseScrollDelta(Vector2 delta);
  static void Reset();
};

}  // namespace Engine
