// The flash graphic's adapter: a touch's start and end are the graphic's pointer down and up.
#pragma once

#include "GameEngine/Modules/External/SRDebugger/Runtime/TouchEvent/TSRFTouchEvent.h"
#include "Platform/DebugConsole/Controls/FlashGraphic.h"

namespace Lumeko::Modules::SRDebugger {

class TEFlashGraphic : public TSRFTouchEvent<Engine::DebugConsole::FlashGraphic>, public ISRFTouchEventBegin,
                       public ISRTouchEventEnded {
 public:
  int OnTouchBegin(float x, float y, int fingerId) override;
  int OnTouchEnded(float x, float y, int fingerId) override;
};

}  // namespace Lumeko::Modules::SRDebugger
