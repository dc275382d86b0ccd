// Clicks and submits of a button.
#include "Platform/UI/Widgets/Button.h"

#include "Platform/Core/GameObject.h"

namespace Engine::UI {

// Raises `onClick` for a left click or a submit. Both handlers go through Press, which checks the
// active and interactable state at that moment, so a disabled button stays silent either way.
void Button::Press() {
  if (!IsActive() || !IsInteractable()) return;
  onClick.Invoke();
}

void Button::OnPointerClick(EventSystems::PointerEventData& data) {
  if (data.button != EventSystems::InputButton::Left) return;
  Press();
}

void Button::OnSubmit(EventSystems::BaseEventData&) { Press(); }

bool Button::CopyTo(GameObject& target, const CopyMap& map) const {
  auto& c = target.AddComponent<Button>();
  CopySelectableTo(c, map);
  c.onClick = onClick;
  return true;
}

}  // namespace Engine::UI
