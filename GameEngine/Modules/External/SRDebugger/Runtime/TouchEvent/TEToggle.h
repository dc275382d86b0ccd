// The toggle's adapter: the end of a touch flips the toggle (its listeners hear the change).
#pragma once

#include "GameEngine/Modules/External/SRDebugger/Runtime/TouchEvent/TSRFTouchEvent.h"
#include "Platform/UI/Widgets/Toggle.h"
#include "Platform/UI/Widgets/ToggleGroup.h"

namespace Lumeko::Modules::SRDebugger {

class TEToggle : public TSRFTouchEvent<Engine::UI::Toggle>, public ISRTouchEventEnded {
 public:
  int OnTouchEnded(float x, float y, int fingerId) override;
};

}  // namespace Lumeko::Modules::SRDebugger
