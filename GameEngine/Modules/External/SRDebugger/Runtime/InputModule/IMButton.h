// The trigger on the button's click: swaps the input module when it fires. Without the control it does
// nothing.
#pragma once

#include "GameEngine/Modules/External/SRDebugger/Runtime/InputModule/TInputModuleTrigger.h"
#include "Platform/UI/Widgets/Button.h"

namespace Lumeko::Modules::SRDebugger {

class IMButton : public TInputModuleTrigger<Engine::UI::Button> {
 protected:
  void Start() override;
};

}  // namespace Lumeko::Modules::SRDebugger
