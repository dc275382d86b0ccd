// The trigger on the console's canvas: swaps the input module whenever the active scene changes while
// the trigger and its canvas are enabled.
#pragma once

#include <cstdint>

#include "GameEngine/Modules/External/SRDebugger/Runtime/InputModule/TInputModuleTrigger.h"
#include "Platform/UI/Canvas.h"

namespace Lumeko::Modules::SRDebugger {

class IMCanvas : public TInputModuleTrigger<Engine::Canvas> {
 public:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::uint64_t subscription_ = 0;
};

}  // namespace Lumeko::Modules::SRDebugger
