// The trigger on the console's long-press button's long press: swaps the input module when it fires. Without the control it does
// nothing.
#pragma once

#include "GameEngine/Modules/External/SRDebugger/Runtime/InputModule/TInputModuleTrigger.h"
#include "Platform/DebugConsole/Controls/LongPressButton.h"

namespace Lumeko::Modules::SRDebugger {

class IMLongPressButton : public TInputModuleTrigger<Engine::DebugConsole::LongPressButton> {
 protected:
  void Start() override;
};

}  // namespace Lumeko::Modules::SRDebugger
