/*
 * Turns touch callbacks into a timed press: HookTouch routes began and ended to the flag and start
 * time, which Update polls.
 */
#include "GameEngine/Modules/Internal/Others/Runtime/DebugInfo/DILongPress.h"

#include "GameEngine/Modules/Internal/Others/Runtime/DebugInfo/TouchHook.h"
#include "Platform/Core/Time.h"

namespace Lumeko::Others {

namespace {
float Now() { return static_cast<float>(Engine::Time::realtimeSinceStartup()); }
}  // namespace

void DILongPress::Awake() { touchEvent = HookTouch(*this); }

int DILongPress::OnTouchBegan(Engine::Vector2, int) {
  _pressed = true;
  _pressedTime = Now();
  return 0;
}

int DILongPress::OnTouchEnded(Engine::Vector2, int) {
  _pressed = false;
  return 0;
}

void DILongPress::Update() {
  if (!_pressed || Now() - _pressedTime < LongPressDuration) return;
  // Cleared before the listeners run, so one touch fires once. A press at 10.0 s fires in the
  // first Update from 10.9 s.
  _pressed = false;
  _onLongPress.Invoke();
}

}  // namespace Lumeko::Others
