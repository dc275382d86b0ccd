/*
 * Works as a small state machine: a press sets the tint at once and stops any fade, a release
 * records the current colour and time, and Update blends from that record until it is done.
 */
#include "Platform/DebugConsole/Controls/FlashGraphic.h"

#include <algorithm>

#include "Platform/Core/GameObject.h"
#include "Platform/Core/Time.h"
#include "Platform/UI/Graphic.h"

namespace Engine::DebugConsole {

void FlashGraphic::OnPointerDown(EventSystems::PointerEventData&) {
  fading_ = false;
  if (auto* image = GetComponent<UI::Image>()) image->color = FlashColor;
}

void FlashGraphic::OnPointerUp(EventSystems::PointerEventData&) {
  auto* image = GetComponent<UI::Image>();
  if (!image) return;
  from_ = image->color;
  start_ = Time::realtimeSinceStartup();
  fading_ = true;
}

void FlashGraphic::Update() {
  auto* image = GetComponent<UI::Image>();
  if (!fading_ || !image) return;
  // 0.06 s into the default 0.15 s, t is 0.4. A DecayTime of zero or less gives 1, which avoids
  // the division and finishes in one update.
  const float t = DecayTime <= 0 ? 1.f : std::clamp(static_cast<float>((Time::realtimeSinceStartup() - start_) / DecayTime), 0.f, 1.f);
  image->color = Color::Lerp(from_, DefaultColor, t);
  fading_ = t < 1;
}

}  // namespace Engine::DebugConsole
