// The overlay components' receiver: the object's TouchEvent (added when missing), woken, with the
// component's began and ended handlers, held by handle since the receiver may outlive the component.
#pragma once

#include "GameEngine/Modules/Internal/Touch/TouchEvent.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Handle.h"

namespace Lumeko::Others {

template <class C>
Modules::Touch::TouchEvent* HookTouch(C& component) {
  auto* touch = component.template GetComponent<Modules::Touch::TouchEvent>();
  if (!touch) touch = &component.gameObject()->template AddComponent<Modules::Touch::TouchEvent>();
  touch->isSleep = false;
  Engine::Handle<C> self(&component);
  touch->callbackBegan.Add([self](Engine::Vector2 p, int id) { return self.Get() ? self.Get()->OnTouchBegan(p, id) : 0; });
  touch->callbackEnded.Add([self](Engine::Vector2 p, int id) { return self.Get() ? self.Get()->OnTouchEnded(p, id) : 0; });
  return touch;
}

}  // namespace Lumeko::Others
