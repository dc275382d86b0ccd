// The console's multi-tap button: `onClick` fires only on the RequiredTapCount-th click, each within
// ResetTime seconds (real time) of the one before; a slower click starts the count again. It keeps the
// console's hidden entry point from opening on a stray tap.
#pragma once

#include "Platform/UI/Widgets/Button.h"

namespace Engine::DebugConsole {

class MultiTapButton : public UI::Button {
 public:
  int RequiredTapCount = 3;
  float ResetTime = 0.5f;

  void OnPointerClick(EventSystems::PointerEventData& data) override;

 protected:
  bool CopyTo(GameObject& target, const CopyMap& map) const override;

 private:
  int taps_ = 0;
  double lastTap_ = 0;
};

}  // namespace Engine::DebugConsole
