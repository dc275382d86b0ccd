#include "GameEngine/Modules/Internal/Others/Runtime/DebugInfo/DILongPress.h"

#include "Platform/Core/GameObject.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/Time.h"

namespace Lumeko::Others {

using Modules::Touch::TouchEvent;

namespace {
float Now() { return static_cast<float>(Engine::Time::realtimeSinceStartup()); }
}  // namespace

void DILongPress::Awake() {
  touchEvent = GetComponent<TouchEvent>();
  if (!touchEvent) touchEvent = &gameObject()->AddComponent<TouchEvent>();
  touchEvent->isSleep = false;
  // Handles: the receiver may outlive this component.
  Engine::Handle<DILongPress> self(this);
  touchEvent->callbackBegan.Add([self](Engine::Vector2 p, int id) { return self.Get() ? self.Get()->OnTouchBegan(p, id) : 0; });
  touchEvent->callbackEnded.Add([self](Engine::Vector2 p, int id) { return self.Get() ? self.Get()->OnTouchEnded(p, id) : 0; });
}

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
  _pressed = false;
  _onLongPress.Invoke();
}

}  // namespace Lumeko::Others
