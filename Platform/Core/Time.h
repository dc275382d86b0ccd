// The frame clock, as the frame loop last set it. Main-thread only.
//
// deltaTime = min(raw frame delta, maximumDeltaTime) * timeScale; unscaledDeltaTime is the same without
// timeScale; time and unscaledTime are their sums. realtimeSinceStartup is the clock's raw time (manual
// clock: the sum of the raw deltas given to RunFrame). Inside FixedUpdate and fixed-step work deltaTime
// reads fixedDeltaTime and time reads fixedTime. frameCount is 1 during the first frame.
#pragma once

namespace Engine {

class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static double time();
  static double unscaledTime();
  static double realtimeSinceStartup();
  static double fixedTime();
  static long long frameCount();
  static bool inFixedTimeStep();

  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float seconds);  // default 1/60; values <= 0 are ignored
  static float timeScale();
  static void SetTimeScale(float scale);  // default 1; negative values are ignored
  static float maximumDeltaTime();
  static void SetMaximumDeltaTime(float seconds);  // default 1/3

  // Back to the start values (frame 0, zero times, default settings).
  static void Reset();

 private:
  friend class PlayerLoop;
  friend class World;
  struct State {
    double delta = 0, unscaledDelta = 0, time = 0, unscaledTime = 0, realtime = 0, fixedTime = 0;
    long long frameCount = 0;
    bool inFixedStep = false;
    double fixedDelta = 1.0 / 60.0;  // double, so 60 steps of it add up to a second of 60 Hz frames
    float timeScale = 1.0f;
    float maximumDelta = 1.0f / 3.0f;
  };
  static State& S();
};

}  // namespace Engine
