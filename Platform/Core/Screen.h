// Screen settings: the size the renderer draws (the window's, with one) and the safe area.
#pragma once

#include "Platform/Core/Rect.h"

namespace Engine {

struct SleepTimeout {
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;
};

class Screen {
 public:
  static int sleepTimeout();
  static void SetSleepTimeout(int value);  // SleepTimeout::NeverSleep keeps the screen awake
  // The display size in pixels; 1920 x 1080 until the player or a test sets it.
  static int width();
  static int height();
  static void SetResolution(int width, int height);
  // The part of the screen not covered by notches and rounded corners, in pixels from the lower-left;
  // the whole screen unless set (the player's --safe-area). A new resolution keeps a set area.
  static Rect safeArea();
  static void SetSafeArea(const Rect& area);
  static void Reset();
};

}  // namespace Engine
