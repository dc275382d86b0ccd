/*
 * Drives the target's colour from touches and explicit flashes, all through FadeTo. A zero
 * duration writes the colour at once; a longer one records the end points and start time, and
 * Update then interpolates each frame until t reaches 1.
 */
#include "GameEngine/Modules/Internal/Others/Runtime/DebugInfo/DLFlashGraphic.h"

#include <algorithm>

#include "GameEngine/Modules/Internal/Others/Runtime/DebugInfo/TouchHook.h"
#include "Platform/Core/Time.h"

namespace Lumeko::Others {

namespace {
float Now() { return static_cast<float>(Engine::Time::realtimeSinceStartup()); }
}  // namespace

void DLFlashGraphic::Awake() { touchEvent = HookTouch(*this); }

void DLFlashGraphic::OnEnable() {
  // A held flash survives being disabled and enabled again.
  if (!_isHoldingUntilNextPress) FadeTo(DefaultColor, 0);
}

int DLFlashGraphic::OnTouchBegan(Engine::Vector2, int) {
  FadeTo(FlashColor, 0);
  _isHoldingUntilNextPress = false;
  return 0;
}

int DLFlashGraphic::OnTouchEnded(Engine::Vector2, int) {
  if (!_isHoldingUntilNextPress) FadeTo(DefaultColor, DecayTime);
  return 0;
}

void DLFlashGraphic::Flash() {
  FadeTo(FlashColor, 0);
  // Starts from FlashColor, since the call above has already written it to the target.
  FadeTo(DefaultColor, DecayTime);
  _isHoldingUntilNextPress = false;
}

void DLFlashGraphic::FlashAndHoldUntilNextPress() {
  FadeTo(FlashColor, 0);
  _isHoldingUntilNextPress = true;
}

void DLFlashGraphic::FadeTo(Engine::Color color, float duration) {
  Engine::Graphic* target = Target.Get();
  if (!target) return;
  if (duration <= 0) {
    target->color = color;
    fading_ = false;
    return;
  }
  from_ = target->color;
  to_ = color;
  start_ = Now();
  duration_ = duration;
  fading_ = true;
}

void DLFlashGraphic::Update() {
  Engine::Graphic* target = Target.Get();
  if (!fading_ || !target) return;
  // duration_ is above 0 whenever fading_ is set. With a decay of 0.15 s, 0.06 s gives t = 0.4, so
  // alpha going from 1 to 0 stands at 0.6.
  float t = std::clamp((Now() - start_) / duration_, 0.f, 1.f);
  target->color = Engine::Color::Lerp(from_, to_, t);
  fading_ = t < 1;
}

}  // namespace Lumeko::Others
