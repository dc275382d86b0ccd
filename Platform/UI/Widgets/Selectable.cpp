// Selection state from pointer and selection, and its colour-tint and sprite-swap transitions.
#include "Platform/UI/Widgets/Selectable.h"

#include <string>

#include "Platform/Core/CopyMap.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Log/Debug.h"
#include "Platform/Reflection/Reflect.h"
#include "Platform/UI/EventSystem.h"

namespace Engine::UI {

// Registers the fields of ColorBlock for reflection, and reduces interactability, pointer and
// selection flags to a single visual state. Event handlers set a flag and call
// EvaluateAndTransition, which does nothing while the widget is inactive, and otherwise passes the
// result of currentSelectionState to DoStateTransition. That fades the target graphic's colour or
// swaps its sprite. OnDisable clears the flags and calls DoStateTransition directly, and OnEnable
// evaluates afresh, so changes made in between still show.
LUMEKO_REFLECT(ColorBlock) {
  r.Name("Engine.UI.ColorBlock").Kind(Reflection::TypeKind::Value).Constructor<>();
  r.Field("normalColor", &ColorBlock::normalColor);
  r.Field("highlightedColor", &ColorBlock::highlightedColor);
  r.Field("pressedColor", &ColorBlock::pressedColor);
  r.Field("selectedColor", &ColorBlock::selectedColor);
  r.Field("disabledColor", &ColorBlock::disabledColor);
  r.Field("colorMultiplier", &ColorBlock::colorMultiplier);
  r.Field("fadeDuration", &ColorBlock::fadeDuration);
}

using EventSystems::EventSystem;
using EventSystems::InputButton;

void Selectable::Awake() {
  // targetSet_ tells a target deliberately set to null from one never set; only the latter is
  // filled in from this object.
  if (!targetSet_ && !targetGraphic_.Get()) targetGraphic_ = GetComponent<Graphic>();
}

void Selectable::SetInteractable(bool value) {
  if (interactable_ == value) return;
  interactable_ = value;
  if (!value) {
    // A widget that stops being interactable gives up the selection. interactable_ is already
    // false here, so any state evaluated during the deselection comes out as Disabled.
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject())
      es->SetSelectedGameObject(nullptr);
  }
  EvaluateAndTransition();
}

void Selectable::SetTransition(Transition t) {
  transition_ = t;
  EvaluateAndTransition(true);
}
void Selectable::SetColors(const ColorBlock& c) {
  colors_ = c;
  EvaluateAndTransition(true);
}
void Selectable::SetSpriteState(const SpriteState& s) {
  spriteState_ = s;
  EvaluateAndTransition(true);
}

Graphic* Selectable::targetGraphic() const { return targetGraphic_.Get(); }
void Selectable::SetTargetGraphic(Graphic* g) {
  targetGraphic_ = g;
  targetSet_ = true;
  EvaluateAndTransition(true);
}
Image* Selectable::image() const { return dynamic_cast<Image*>(targetGraphic_.Get()); }

Selectable::SelectionState Selectable::currentSelectionState() const {
  // The order of the tests is the priority: a pressed widget shows Pressed even when selected, and
  // a selected one does not show Highlighted under the pointer.
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pointerDown_) return SelectionState::Pressed;
  if (hasSelection_) return SelectionState::Selected;
  if (pointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::Select() {
  if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(gameObject());
}

void Selectable::OnEnable() {
  // OnDisable dropped the flag, so it is read back from the event system in case this object is
  // the selected one.
  if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject())
    hasSelection_ = true;
  EvaluateAndTransition(true);
}

void Selectable::OnDisable() {
  // Cleared here because the matching release, exit or deselect may not arrive while disabled, and
  // a stale flag would show on the next enable.
  pointerInside_ = pointerDown_ = hasSelection_ = false;
  // On the way out a graphic already gone is no fault of the widget's.
  if (targetGraphic_.Get()) DoStateTransition(SelectionState::Normal, true);
}

void Selectable::OnPointerDown(EventSystems::PointerEventData& data) {
  if (data.button != InputButton::Left) return;
  pointerDown_ = true;
  EvaluateAndTransition();
}
void Selectable::OnPointerUp(EventSystems::PointerEventData& data) {
  // Another button's release must not end a press held with the left one.
  if (data.button != InputButton::Left) return;
  pointerDown_ = false;
  EvaluateAndTransition();
}
void Selectable::OnPointerEnter(EventSystems::PointerEventData&) {
  pointerInside_ = true;
  EvaluateAndTransition();
}
void Selectable::OnPointerExit(EventSystems::PointerEventData&) {
  pointerInside_ = false;
  EvaluateAndTransition();
}
void Selectable::OnSelect(EventSystems::BaseEventData&) {
  hasSelection_ = true;
  EvaluateAndTransition();
}
void Selectable::OnDeselect(EventSystems::BaseEventData&) {
  hasSelection_ = false;
  EvaluateAndTransition();
}

void Selectable::EvaluateAndTransition(bool instant) {
  if (!isActiveAndEnabled()) return;
  DoStateTransition(currentSelectionState(), instant);
}

void Selectable::WarnMissing(const char* what) {
  // One flag serves every message, including those of derived widgets, so only the first missing
  // thing is reported.
  if (warned_) return;
  warned_ = true;
  Debug::LogWarning("\"" + gameObject()->name() + "\" has no " + what + "; the widget works without it");
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
  if (transition_ == Transition::None) return;
  Graphic* target = targetGraphic_.Get();
  if (!target) {
    WarnMissing("target graphic");
    return;
  }
  if (transition_ == Transition::ColorTint) {
    Color c = colors_.normalColor;
    switch (state) {
      case SelectionState::Highlighted: c = colors_.highlightedColor; break;
      case SelectionState::Pressed: c = colors_.pressedColor; break;
      case SelectionState::Selected: c = colors_.selectedColor; break;
      case SelectionState::Disabled: c = colors_.disabledColor; break;
      default: break;
    }
    // The multiplier applies to whichever state colour was chosen. An instant change is a fade of
    // zero length.
    target->CrossFadeColor(c * colors_.colorMultiplier, instant ? 0 : colors_.fadeDuration, true, true);
    return;
  }
  // Sprite swapping needs the target to be an Image; any other graphic is left alone after the
  // warning. `instant` has no effect on this path.
  Image* img = image();
  if (!img) {
    WarnMissing("image to swap sprites on");
    return;
  }
  // Stays null for Normal and for states without a sprite of their own; both fall back to the base
  // sprite below.
  std::shared_ptr<Sprite> s;
  switch (state) {
    case SelectionState::Highlighted: s = spriteState_.highlightedSprite; break;
    case SelectionState::Pressed: s = spriteState_.pressedSprite; break;
    case SelectionState::Selected: s = spriteState_.selectedSprite; break;
    case SelectionState::Disabled: s = spriteState_.disabledSprite; break;
    default: break;
  }
  // A sprite set by someone else since the last swap becomes the normal one.
  if (!swapped_ || img->sprite() != shownSprite_) baseSprite_ = img->sprite();
  swapped_ = true;
  // Remembered so that the next swap can recognise its own work. If P was shown over base A and
  // other code then sets B, the next call sees B instead of P and takes B as the base; otherwise A
  // comes back.
  shownSprite_ = s ? s : baseSprite_;
  img->SetSprite(shownSprite_);
}

// Pointer, selection and swap state are not copied, so the copy starts unpressed and finds its own
// base sprite. targetSet_ is copied so that Awake also respects a target deliberately left null.
void Selectable::CopySelectableTo(Selectable& c, const CopyMap& map) const {
  c.SetEnabled(enabled());
  c.interactable_ = interactable_;
  c.transition_ = transition_;
  c.colors_ = colors_;
  c.spriteState_ = spriteState_;
  c.targetSet_ = targetSet_;
  map.RemapLater(c.targetGraphic_, targetGraphic_.Get());
}

}  // namespace Engine::UI
