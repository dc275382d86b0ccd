// The app's static scene-transition events, which scripts raise and the touch input module listens to.
#pragma once

#include "Platform/Core/Event.h"

namespace Lumeko::Framework::App {

class SceneManager {
 public:
  using TransitionEvent = Engine::Event<void()>;
  static inline TransitionEvent onEnterTransitionFinish;
  static inline TransitionEvent onExitTransitionStart;

  // Log "=====OnEnterTransitionFinish======" (or "...OnExitTransitionStart...") and raise the event.
  static void OnEnterTransitionFinish();
  static void OnExitTransitionStart();
};

}  // namespace Lumeko::Framework::App
