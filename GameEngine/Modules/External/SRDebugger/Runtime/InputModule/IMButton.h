// The trigger on UI::Button:Platform/UI/Widgets/Button.h:the button's click: swaps the input module when it fires. Without the control it does nothing.
#pragma once

#include "GameEngine/Modules/External/SRDebugger/Runtime/InputModule/TInputModuleTrigger.h"
#include ""

namespace Lumeko::Modules::SRDebugger {

class IMButton : public TInputModuleTrigger<Engine> {
 protected:
  void Start() override;
};

}  // namespace Lumeko::Modules::SRDebugger
