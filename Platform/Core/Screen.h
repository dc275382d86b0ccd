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
  static void Reset();
};

}  // namespace Engine
