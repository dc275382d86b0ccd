// A toggle: a click or submit flips `isOn` (while interactable) and raises `onValueChanged(isOn)`; its
// graphic (the check mark) shows while on, faded in 0.1 s or at once. In a group, turning one on turns
// the others off, and the last one on stays on unless the group allows switching off.
#pragma once

#include "Platform/Core/Handle.h"
#include "Platform/UI/Widgets/EngineEvent.h"
#include "Platform/UI/Widgets/Selectable.h"

namespace Engine::UI {

class ToggleGroup;

class Toggle : public Selectable, public EventSystems::IPointerClickHandler, public EventSystems::ISubmitHandler {
 public:
  enum class ToggleTransition { None = 0, Fade = 1 };
  class ToggleEvent : public Events::EngineEvent<bool> {};

  ToggleTransition toggleTransition = ToggleTransition::Fade;
  ToggleEvent onValueChanged;

  Graphic* graphic() const { return graphic_.Get(); }
  void SetGraphic(Graphic* g);
  ToggleGroup* group() const { return group_.Get(); }
  void SetGroup(ToggleGroup* g);
  bool isOn() const { return isOn_; }
  void SetIsOn(bool value) { Set(value, true); }
  void SetIsOnWithoutNotify(bool value) { Set(value, false); }

  void OnPointerClick(EventSystems::PointerEventData& data) override;
  void OnSubmit(EventSystems::BaseEventData& data) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  bool CopyTo(GameObject& target, const CopyMap& map) const override;

 private:
  friend class ToggleGroup;
  void Set(bool value, bool sendCallback);
  void SetToggleGroup(ToggleGroup* newGroup, bool setMember);
  void PlayEffect(bool instant);
  void InternalToggle();
  bool isOn_ = false;
  Handle<Graphic> graphic_;
  Handle<ToggleGroup> group_;
};

}  // namespace Engine::UI
