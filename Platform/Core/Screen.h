// Screen settings the runtime stores (no display backend yet).
#pragma once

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
  static void Reset();
};

}  // namespace Engine
