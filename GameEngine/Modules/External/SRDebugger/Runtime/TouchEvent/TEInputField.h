// The input field's adapter: a touch's start is the field's pointer down, its end the pointer up and
// then the field taking the keyboard. The receiver sits on the field's target graphic and is not woken
// here.
#pragma once

#include "GameEngine/Modules/External/SRDebugger/Runtime/TouchEvent/TSRFTouchEvent.h"
#include "Platform/UI/Widgets/InputField.h"

namespace Lumeko::Modules::SRDebugger {

class TEInputField : public TSRFTouchEvent<Engine::UI::InputField>, public ISRFTouchEventBegin, public ISRFTouchEventMoved, public ISRTouchEventEnded {
 public:
  int OnTouchBegin(float x, float y, int fingerId) override;
  int OnTouchMoved(float x, float y, int fingerId) override;
  int OnTouchEnded(float x, float y, int fingerId) override;

 protected:
  void Start() override;
};

}  // namespace Lumeko::Modules::SRDebugger
