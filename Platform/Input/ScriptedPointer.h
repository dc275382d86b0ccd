// A pointer source for tests and tools: moves, presses and releases the primary pointer on Input.
//
// The event system reads the new state at its next frame step, so a press and a release of one click
// need a frame between them (Click runs the frames through the caller's callback).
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
};

}  // namespace Engine
