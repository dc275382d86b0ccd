// Touch adapters on the console's controls: a TouchEvent receiver whose began, moved and ended callbacks
// become the control's own actions, so the console works while LumekoInputModule hands touches only
// to receivers. The base start step finds (or adds) the receiver, wakes it and takes the control.
#pragma once

#include "GameEngine/Modules/Internal/Touch/TouchEvent.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Core/Transform.h"
#include "Platform/UI/Graphic.h"

namespace Lumeko::Modules::SRDebugger {

class ISRFTouchEventBegin {
 public:
  virtual ~ISRFTouchEventBegin() = default;
  virtual int OnTouchBegin(float x, float y, int fingerId) = 0;
};
class ISRFTouchEventMoved {
 public:
  virtual ~ISRFTouchEventMoved() = default;
  virtual int OnTouchMoved(float x, float y, int fingerId) = 0;
};
class ISRTouchEventEnded {
 public:
  virtual ~ISRTouchEventEnded() = default;
  virtual int OnTouchEnded(float x, float y, int fingerId) = 0;
};

template <class T>
class TSRFTouchEvent : public Engine::ScriptBehaviour {
 public:
  Touch::TouchEvent* touchEvent = nullptr;
  T* target = nullptr;

  void Start() override {
    AddTouchEvent(nullptr);
    if (touchEvent) touchEvent->isSleep = false;
    target = GetComponent<T>();
    Register();
  }

  // Without a transform, the first image's on this object or below; null when there is none.
  Touch::TouchEvent* AddTouchEvent(Engine::Transform* at) {
    if (!at) {
      auto* image = GetComponentInChildren<Engine::UI::Image>(true);
      if (!image) return touchEvent = nullptr;
      at = image->transform();
    }
    Engine::GameObject* go = at->gameObject();
    touchEvent = go->GetComponent<Touch::TouchEvent>();
    if (!touchEvent) touchEvent = &go->AddComponent<Touch::TouchEvent>();
    return touchEvent;
  }

 protected:
  // The start step of adapters whose receiver sits on the control's target graphic: the receiver is
  // left asleep or awake as found, so a template decides whether the control answers touches.
  void StartOnTargetGraphic() {
    target = GetComponent<T>();
    Engine::Graphic* graphic = target ? target->targetGraphic() : nullptr;
    if (!graphic) return;
    AddTouchEvent(graphic->transform());
    Register();
  }

  // Hooks the interfaces the adapter implements onto the receiver.
  void Register() {
    if (!touchEvent) return;
    Engine::Handle<TSRFTouchEvent> self(this);
    if (dynamic_cast<ISRFTouchEventBegin*>(this))
      touchEvent->callbackBegan.Add([self](Engine::Vector2 p, int id) {
        auto* me = dynamic_cast<ISRFTouchEventBegin*>(self.Get());
        return me ? me->OnTouchBegin(p.x, p.y, id) : 0;
      });
    if (dynamic_cast<ISRFTouchEventMoved*>(this))
      touchEvent->callbackMoved.Add([self](Engine::Vector2 p, int id) {
        auto* me = dynamic_cast<ISRFTouchEventMoved*>(self.Get());
        return me ? me->OnTouchMoved(p.x, p.y, id) : 0;
      });
    if (dynamic_cast<ISRTouchEventEnded*>(this))
      touchEvent->callbackEnded.Add([self](Engine::Vector2 p, int id) {
        auto* me = dynamic_cast<ISRTouchEventEnded*>(self.Get());
        return me ? me->OnTouchEnded(p.x, p.y, id) : 0;
      });
  }
};

}  // namespace Lumeko::Modules::SRDebugger
