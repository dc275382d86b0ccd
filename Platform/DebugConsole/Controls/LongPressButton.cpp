/*
 * Splits a press into click or long press with two flags: held_ while the left button is down,
 * handled_ once the hold has run its time. Pointer down resets them, Update sets handled_, and the
 * click handler consumes it.
 */
#include "Platform/DebugConsole/Controls/LongPressButton.h"

#include "Platform/Core/GameObject.h"
#include "Platform/Core/Time.h"

namespace Engine::DebugConsole {

void LongPressButton::OnPointerDown(EventSystems::PointerEventData& data) {
  Button::OnPointerDown(data);
  if (data.button != EventSystems::InputButton::Left) return;
  held_ = true;
  handled_ = false;
  downAt_ = Time::realtimeSinceStartup();
}

void LongPressButton::OnPointerUp(EventSystems::PointerEventData& data) {
  Button::OnPointerUp(data);
  held_ = false;
}

void LongPressButton::OnPointerClick(EventSystems::PointerEventData& data) {
  // Pointer up leaves handled_ set because the click still has to see it here.
  if (handled_) {
    handled_ = false;
    return;
  }
  Button::OnPointerClick(data);
}

void LongPressButton::Update() {
  if (!held_ || handled_) return;
  if (Time::realtimeSinceStartup() - downAt_ < LongPressDuration) return;
  // Set before the state check, so a hold on a non-interactable button raises nothing, is not
  // retried and still swallows its click.
  handled_ = true;
  if (IsActive() && IsInteractable()) onLongPress.Invoke();
}

void LongPressButton::OnDisable() {
  held_ = handled_ = false;
  Button::OnDisable();
}

bool LongPressButton::CopyTo(GameObject& target, const CopyMap& map) const {
  auto& c = target.AddComponent<LongPressButton>();
  CopySelectableTo(c, map);
  c.onClick = onClick;
  c.onLongPress = onLongPress;
  c.LongPressDuration = LongPressDuration;
  return true;
}

}  // namespace Engine::DebugConsole
