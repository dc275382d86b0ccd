// A pointer source for tests and tools: moves, presses and releases the primary pointer, and puts
// fingers down, moves and lifts them, on Input.
//
// The UI reads the new state at its next frame step, so a press and a release of one click need a frame
// between them (Click runs the frames through the caller's callback).
#pragma once

#include <functional>

#include "Platform/Core/Vector2.h"

namespace Engine {

class ScriptedPointer {
 public:
  static void MoveTo(Vector2 screen);
  static void Press(int button = 0);
  static void Release(int button = 0);
  static void Scroll(Vector2 delta);
  // Press, one frame, release, one frame, through `frame`.
  static void Click(Vector2 screen, const std::function<void()>& frame);

  // Touches (touch support is switched on by the first one).
  static void TouchDown(int fingerId, Vector2 screen);
  static void TouchMove(int fingerId, Vector2 screen);
  static void TouchUp(int fingerId, Vector2 screen);
  static void TouchCancel(int fingerId, Vector2 screen);
};

}  // namespace Engine
