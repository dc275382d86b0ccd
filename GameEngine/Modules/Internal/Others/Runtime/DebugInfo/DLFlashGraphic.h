// A colour flash on touch: the target graphic jumps to FlashColor when a touch begins and fades back to
// DefaultColor over DecayTime when it ends, in real time (the time scale does not slow it), alpha
// included. FlashAndHoldUntilNextPress keeps the flash until the next touch ends.
#pragma once

#include "GameEngine/Modules/Internal/Touch/TouchEvent.h"
#include "Platform/Core/Color.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/UI/Graphic.h"

namespace Lumeko::Others {

class DLFlashGraphic : public Engine::ScriptBehaviour {
 public:
  float DecayTime = 0.15f;
  Engine::Color DefaultColor{1, 1, 1, 0};
  Engine::Color FlashColor{1, 1, 1, 1};
  Engine::Handle<Engine::Graphic> Target;  // assigned in the scene; a destroyed one reads as none
  bool _isHoldingUntilNextPress = false;
  Modules::Touch::TouchEvent* touchEvent = nullptr;

  void Flash();
  void FlashAndHoldUntilNextPress();

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  int OnTouchBegan(Engine::Vector2 position, int fingerId);
  int OnTouchEnded(Engine::Vector2 position, int fingerId);

 private:
  // A cross-fade of Target's colour; a duration of 0 sets it at once.
  void FadeTo(Engine::Color color, float duration);
  Engine::Color from_, to_;
  float start_ = 0, duration_ = 0;
  bool fading_ = false;
};

}  // namespace Lumeko::Others
