// The virtual list's adapter: the end of a touch selects the item under it (when the list allows
// selection), its index the touch's distance below the list's origin over the item height.
#pragma once

#include "GameEngine/Modules/External/SRDebugger/Runtime/TouchEvent/TSRFTouchEvent.h"
#include "Platform/DebugConsole/Controls/VirtualVerticalLayoutGroup.h"
#include "Platform/Reflection/Type.h"

namespace Lumeko::Modules::SRDebugger {

class TEVirtualVerticalLayoutGroup : public TSRFTouchEvent<Engine::DebugConsole::VirtualVerticalLayoutGroup>,
                                     public ISRTouchEventEnded {
 public:
  // Instance, public and non-public members (52 in the console's own reckoning).
  static constexpr int Flags = 52;
  int OnTouchEnded(float x, float y, int fingerId) override;
};

}  // namespace Lumeko::Modules::SRDebugger
