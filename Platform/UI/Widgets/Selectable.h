// The base of the interactive widgets: interactable, a state (normal, highlighted, pressed, selected,
// disabled) from the pointer over it, the pointer held on it and the selection, and a transition that
// shows the state on its target graphic by colour tint or by sprite swap.
//
// Invariants: the state follows the flags at once; the transition runs only while the object is active
// and enabled (a disabled selectable clears its pointer flags and shows normal at once). Without a
// target graphic the first one on its object serves; with none, it works without a transition and
// warns once per object. Navigation between selectables is none: a press does not select (an input
// field selects itself).
#pragma once

#include <memory>

#include "Platform/Core/Color.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Reflection/TypeBuilder.h"
#include "Platform/UI/EventHandlers.h"
#include "Platform/UI/Graphic.h"

namespace Engine::UI {

// Colours of the colour-tint transition; each state's colour is multiplied by colorMultiplier.
struct ColorBlock {
  Color normalColor = Color::white();
  Color highlightedColor{245 / 255.f, 245 / 255.f, 245 / 255.f, 1};
  Color pressedColor{200 / 255.f, 200 / 255.f, 200 / 255.f, 1};
  Color selectedColor{245 / 255.f, 245 / 255.f, 245 / 255.f, 1};
  Color disabledColor{200 / 255.f, 200 / 255.f, 200 / 255.f, 128 / 255.f};
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;
  static ColorBlock defaultColorBlock() { return {}; }
};
// Fields registered in Selectable.cpp.
LUMEKO_REFLECTABLE(ColorBlock);

// Sprites of the sprite-swap transition (none: the image's own sprite).
struct SpriteState {
  std::shared_ptr<Sprite> highlightedSprite, pressedSprite, selectedSprite, disabledSprite;
};

class Selectable : public ScriptBehaviour,
                   public EventSystems::IPointerDownHandler,
                   public EventSystems::IPointerUpHandler,
                   public EventSystems::IPointerEnterHandler,
                   public EventSystems::IPointerExitHandler,
                   public EventSystems::ISelectHandler,
                   public EventSystems::IDeselectHandler {
 public:
  enum class Transition { None = 0, ColorTint = 1, SpriteSwap = 2 };
  enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

  bool interactable() const { return interactable_; }
  void SetInteractable(bool value);
  Transition transition() const { return transition_; }
  void SetTransition(Transition t);
  const ColorBlock& colors() const { return colors_; }
  void SetColors(const ColorBlock& c);
  const SpriteState& spriteState() const { return spriteState_; }
  void SetSpriteState(const SpriteState& s);
  Graphic* targetGraphic() const;
  void SetTargetGraphic(Graphic* g);
  // The target graphic as an image, or null.
  Image* image() const;

  bool IsInteractable() const { return interactable_; }
  bool IsActive() const { return isActiveAndEnabled(); }
  SelectionState currentSelectionState() const;
  // Makes this the event system's selected object.
  virtual void Select();

  void OnPointerDown(EventSystems::PointerEventData& data) override;
  void OnPointerUp(EventSystems::PointerEventData& data) override;
  void OnPointerEnter(EventSystems::PointerEventData& data) override;
  void OnPointerExit(EventSystems::PointerEventData& data) override;
  void OnSelect(EventSystems::BaseEventData& data) override;
  void OnDeselect(EventSystems::BaseEventData& data) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  // Shows `state` on the target graphic (at once when `instant`).
  virtual void DoStateTransition(SelectionState state, bool instant);
  void EvaluateAndTransition(bool instant = false);
  bool isPointerInside() const { return pointerInside_; }
  bool isPointerDown() const { return pointerDown_; }
  bool hasSelection() const { return hasSelection_; }
  // Warns once per object that `what` is missing (the widget goes on without it).
  void WarnMissing(const char* what);
  void CopySelectableTo(Selectable& copy, const CopyMap& map) const;

 private:
  bool interactable_ = true;
  Transition transition_ = Transition::ColorTint;
  ColorBlock colors_;
  SpriteState spriteState_;
  Handle<Graphic> targetGraphic_;
  bool targetSet_ = false;
  bool pointerInside_ = false, pointerDown_ = false, hasSelection_ = false;
  bool warned_ = false;
  // The image's sprite before a swap, restored in the normal state.
  std::shared_ptr<Sprite> baseSprite_, shownSprite_;
  bool swapped_ = false;
};

}  // namespace Engine::UI
