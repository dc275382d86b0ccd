// The long-press button's adapter: a touch's start is the button's pointer down, its end a pointer
// click and then the pointer up (so a held touch long-presses and its end is no click).
#pragma once

#include "GameEngine/Modules/External/SRDebugger/Runtime/TouchEvent/TSRFTouchEvent.h"
#include "Platform/DebugConsole/Controls/LongPressButton.h"

namespace Lumeko::Modules::SRDebugger {

class TELongPressButton : public TSRFTouchEvent<Engine::DebugConsole::LongPressButton>, public ISRFTouchEventBegin, public ISRTouchEventEnded {
 public:
  int OnTouchBegin(float x, float y, int fingerId) override;
  int OnTouchEnded(float x, float y, int fingerId) override;
};

}  // namespace Lumeko::Modules::SRDebugger
