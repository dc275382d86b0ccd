// The console's long-press button: a button that raises `onLongPress` once the pointer has been held on
// it for LongPressDuration seconds of real time (so a paused game still reaches the console). The
// click that ends such a press is swallowed, so one press is either a click or a long press, never both.
#pragma once

#include "Platform/UI/Widgets/Button.h"
#include "Platform/UI/Widgets/EngineEvent.h"

namespace Engine::DebugConsole {

class LongPressButton : public UI::Button {
 public:
  class LongPressEvent : public Events::EngineEvent<> {};
  LongPressEvent onLongPress;
  float LongPressDuration = 0.9f;

  void OnPointerDown(EventSystems::PointerEventData& data) override;
  void OnPointerUp(EventSystems::PointerEventData& data) override;
  void OnPointerClick(EventSystems::PointerEventData& data) override;

 protected:
  void Update() override;
  bool CopyTo(GameObject& target, const CopyMap& map) const override;
  void OnDisable() override;

 private:
  bool held_ = false, handled_ = false;
  double downAt_ = 0;
};

}  // namespace Engine::DebugConsole
