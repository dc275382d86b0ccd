// One finger on the screen as the platform reports it for the current frame.
#pragma once

#include "Platform/Core/Vector2.h"

namespace Engine {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };
// Indirect touches come from a pad, not the screen.
enum class TouchType { Direct = 0, Indirect = 1, Stylus = 2 };

struct Touch {
  int fingerId = 0;
  Vector2 position;  // pixels from the lower-left
  Vector2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
  TouchType type = TouchType::Direct;
  int tapCount = 1;
};

}  // namespace Engine
