// The frame clock's state, written by the frame loop.
#include "Platform/Core/Time.h"

#include "Platform/Core/World.h"

namespace Engine {


// Keeps the whole clock in one static struct, built on first use, which the readers below narrow
// to float where needed. While inFixedStep is set, deltaTime and time switch to the fixed values,
// so one piece of game code works in both kinds of step. Setters touch only the settings and drop
// out-of-range input.
Time::State& Time::S() {
  static State state;
  return state;
}

float Time::deltaTime() { return static_cast<float>(S().inFixedStep ? S().fixedDelta : S().delta); }
float Time::unscaledDeltaTime() { return static_cast<float>(S().unscaledDelta); }
double Time::time() { return S().inFixedStep ? S().fixedTime : S().time; }
double Time::unscaledTime() { return S().unscaledTime; }
double Time::realtimeSinceStartup() { return S().realtime; }
double Time::fixedTime() { return S().fixedTime; }
long long Time::frameCount() { return S().frameCount; }
bool Time::inFixedTimeStep() { return S().inFixedStep; }

float Time::fixedDeltaTime() { return static_cast<float>(S().fixedDelta); }
void Time::SetFixedDeltaTime(float seconds) {
  if (seconds > 0) S().fixedDelta = seconds;
}
float Time::timeScale() { return S().timeScale; }
void Time::SetTimeScale(float scale) {
  // Zero is accepted here, unlike in the two duration setters, so scaled time can stand still.
  if (scale >= 0) S().timeScale = scale;
}
float Time::maximumDeltaTime() { return S().maximumDelta; }
void Time::SetMaximumDeltaTime(float seconds) {
  if (seconds > 0) S().maximumDelta = seconds;
}

void Time::Reset() { S() = State{}; }

}  // namespace Engine
