// The button's adapter: the end of a touch raises the button's click event. The receiver sits on the
// button's target graphic and is not woken here: it fires only once something else wakes it.
#pragma once

#include "GameEngine/Modules/External/SRDebugger/Runtime/TouchEvent/TSRFTouchEvent.h"
#include "Platform/UI/Widgets/Button.h"

namespace Lumeko::Modules::SRDebugger {

class TEButton : public TSRFTouchEvent<Engine::UI::Button>, public ISRTouchEventEnded {
 public:
  int OnTouchEnded(float x, float y, int fingerId) override;

 protected:
  void Start() override;
};

}  // namespace Lumeko::Modules::SRDebugger
