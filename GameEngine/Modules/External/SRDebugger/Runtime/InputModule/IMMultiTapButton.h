// The trigger on the console's multi-tap button's click (after its taps): swaps the input module when it fires. Without the control it does
// nothing.
#pragma once

#include "GameEngine/Modules/External/SRDebugger/Runtime/InputModule/TInputModuleTrigger.h"
#include "Platform/DebugConsole/Controls/MultiTapButton.h"

namespace Lumeko::Modules::SRDebugger {

class IMMultiTapButton : public TInputModuleTrigger<Engine::DebugConsole::MultiTapButton> {
 protected:
  void Start() override;
};

}  // namespace Lumeko::Modules::SRDebugger
