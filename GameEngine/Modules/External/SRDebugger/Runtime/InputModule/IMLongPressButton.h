// The trigger on DebugConsole::LongPressButton:Platform/DebugConsole/Controls/LongPressButton.h:the console's long-press button's long press: swaps the input module when it fires. Without the control it does nothing.
#pragma once

#include "GameEngine/Modules/External/SRDebugger/Runtime/InputModule/TInputModuleTrigger.h"
#include ""

namespace Lumeko::Modules::SRDebugger {

class IMLongPressButton : public TInputModuleTrigger<Engine> {
 protected:
  void Start() override;
};

}  // namespace Lumeko::Modules::SRDebugger
