// A button: a left click (press and release on it) or a submit raises `onClick`, while interactable.
#pragma once

#include "Platform/UI/Widgets/EngineEvent.h"
#include "Platform/UI/Widgets/Selectable.h"

namespace Engine::UI {

class Button : public Selectable, public EventSystems::IPointerClickHandler, public EventSystems::ISubmitHandler {
 public:
  class ButtonClickedEvent : public Events::EngineEvent<> {};
  ButtonClickedEvent onClick;

  void OnPointerClick(EventSystems::PointerEventData& data) override;
  void OnSubmit(EventSystems::BaseEventData& data) override;

 protected:
  bool CopyTo(GameObject& target, const CopyMap& map) const override;

 private:
  void Press();
};

}  // namespace Engine::UI
