// The scroll view's adapter: a drag of 100 screen units moves the view over its whole range, against
// the finger's motion on each axis.
#pragma once

#include "GameEngine/Modules/External/SRDebugger/Runtime/TouchEvent/TSRFTouchEvent.h"
#include "Platform/UI/Widgets/ScrollRect.h"

namespace Lumeko::Modules::SRDebugger {

class TEScrollRect : public TSRFTouchEvent<Engine::UI::ScrollRect>, public ISRFTouchEventBegin, public ISRFTouchEventMoved {
 public:
  int OnTouchBegin(float x, float y, int fingerId) override;
  int OnTouchMoved(float x, float y, int fingerId) override;

  Engine::Vector2 lastPostion{1, 1};
};

}  // namespace Lumeko::Modules::SRDebugger
