// The scrollbar's adapter: every phase of a touch sets the value from the point, its offset from the
// adapter's pivot (through the main camera) over the adapter's own width or height; the scrollbar
// clamps it. Without a main camera nothing changes.
#pragma once

#include "GameEngine/Modules/External/SRDebugger/Runtime/TouchEvent/TSRFTouchEvent.h"
#include "Platform/UI/Widgets/Scrollbar.h"

namespace Lumeko::Modules::SRDebugger {

class TEScrollBar : public TSRFTouchEvent<Engine::UI::Scrollbar>, public ISRFTouchEventBegin, public ISRFTouchEventMoved, public ISRTouchEventEnded {
 public:
  int OnTouchBegin(float x, float y, int fingerId) override;
  int OnTouchMoved(float x, float y, int fingerId) override;
  int OnTouchEnded(float x, float y, int fingerId) override;
};

}  // namespace Lumeko::Modules::SRDebugger
