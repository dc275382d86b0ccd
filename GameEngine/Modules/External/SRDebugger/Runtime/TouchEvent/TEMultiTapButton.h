// The multi-tap button's adapter: the end of each touch is one click (tap) on the button.
#pragma once

#include "GameEngine/Modules/External/SRDebugger/Runtime/TouchEvent/TSRFTouchEvent.h"
#include "Platform/DebugConsole/Controls/MultiTapButton.h"

namespace Lumeko::Modules::SRDebugger {

class TEMultiTapButton : public TSRFTouchEvent<Engine::DebugConsole::MultiTapButton>, public ISRTouchEventEnded {
 public:
  int OnTouchEnded(float x, float y, int fingerId) override;
};

}  // namespace Lumeko::Modules::SRDebugger
