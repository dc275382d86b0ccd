// The overlay's long-press area: a touch held for LongPressDuration seconds of real time fires
// onLongPress once; ending the touch or firing returns it to idle.
#pragma once

#include "GameEngine/Modules/Internal/Touch/TouchEvent.h"
#include "Platform/Core/Event.h"
#include "Platform/Core/ScriptBehaviour.h"

namespace Lumeko::Others {

class DILongPress : public Engine::ScriptBehaviour {
 public:
  Engine::Event<void()> _onLongPress;
  Engine::Event<void()>& onLongPress() { return _onLongPress; }

  bool _pressed = false;
  float _pressedTime = 0;
  float LongPressDuration = 0.9f;
  Modules::Touch::TouchEvent* touchEvent = nullptr;

  void Awake() override;
  void Update() override;
  int OnTouchBegan(Engine::Vector2 position, int fingerId);
  int OnTouchEnded(Engine::Vector2 position, int fingerId);
};

}  // namespace Lumeko::Others
