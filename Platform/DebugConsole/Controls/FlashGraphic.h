// The console's flash graphic: tints the image on its object FlashColor while a pointer is down on it
// and fades it back to DefaultColor over DecayTime seconds of real time once the pointer is up.
#pragma once

#include "Platform/Core/Color.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/UI/EventHandlers.h"

namespace Engine::DebugConsole {

class FlashGraphic : public ScriptBehaviour, public EventSystems::IPointerDownHandler, public EventSystems::IPointerUpHandler {
 public:
  float DecayTime = 0.15f;
  Color DefaultColor{1, 1, 1, 0};
  Color FlashColor{1, 1, 1, 1};

  void OnPointerDown(EventSystems::PointerEventData& eventData) override;
  void OnPointerUp(EventSystems::PointerEventData& eventData) override;
  void Update() override;

 private:
  Color from_;
  double start_ = 0;
  bool fading_ = false;
};

}  // namespace Engine::DebugConsole
