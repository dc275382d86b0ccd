/*
 * Counts accepted left clicks and forwards only the one that completes the count to Button, then
 * starts over.
 */
#include "Platform/DebugConsole/Controls/MultiTapButton.h"

#include "Platform/Core/GameObject.h"
#include "Platform/Core/Time.h"

namespace Engine::DebugConsole {

void MultiTapButton::OnPointerClick(EventSystems::PointerEventData& data) {
  if (data.button != EventSystems::InputButton::Left || !IsActive() || !IsInteractable()) return;
  const double now = Time::realtimeSinceStartup();
  // The gap is measured from the previous click. With the defaults, clicks at 0, 0.4 and 0.8 s
  // fire; at 0, 0.4 and 1.0 s the last one counts as the first.
  if (taps_ > 0 && now - lastTap_ > ResetTime) taps_ = 0;
  lastTap_ = now;
  if (++taps_ < RequiredTapCount) return;
  taps_ = 0;
  Button::OnPointerClick(data);
}

bool MultiTapButton::CopyTo(GameObject& target, const CopyMap& map) const {
  auto& c = target.AddComponent<MultiTapButton>();
  CopySelectableTo(c, map);
  c.onClick = onClick;
  c.RequiredTapCount = RequiredTapCount;
  c.ResetTime = ResetTime;
  return true;
}

}  // namespace Engine::DebugConsole
