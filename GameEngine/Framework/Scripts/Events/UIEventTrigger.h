// Receives the UI events of its object, calls the script callbacks of each kind, then may pass the event
// on: to the next object under the pointer, to the next trigger under the pointer, or up the parents.
//
// A pass never delivers to a trigger already in the same event's chain (that would hand the event back
// and forth without end); it logs the dead-lock warning and stops. A failing callback ends its handler,
// and that event is not passed on.
#pragma once

#include <string>

#include "Platform/Core/GameObject.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Core/Event.h"
#include "Platform/UI/EventHandlers.h"
#include "Platform/UI/ExecuteEvents.h"

namespace Lumeko::Framework::Events {

namespace ES = Engine::EventSystems;

class UIEventTrigger : public Engine::ScriptBehaviour,
                       public ES::IPointerEnterHandler,
                       public ES::IPointerExitHandler,
                       public ES::IPointerDownHandler,
                       public ES::IPointerUpHandler,
                       public ES::IPointerClickHandler,
                       public ES::IInitializePotentialDragHandler,
                       public ES::IBeginDragHandler,
                       public ES::IDragHandler,
                       public ES::IEndDragHandler,
                       public ES::IDropHandler,
                       public ES::IScrollHandler,
                       public ES::ISelectHandler,
                       public ES::IUpdateSelectedHandler,
                       public ES::IDeselectHandler,
                       public ES::IMoveHandler,
                       public ES::ISubmitHandler,
                       public ES::ICancelHandler {
 public:
  enum class PassEventType : int { None = 0, Point = 1, Hierarchy = 2, PointOneByOne = 3 };
  using PointerDelegate = Engine::Delegate<void(Engine::GameObject*, ES::PointerEventData&)>;
  using BaseDelegate = Engine::Delegate<void(Engine::GameObject*, ES::BaseEventData&)>;
  using AxisDelegate = Engine::Delegate<void(Engine::GameObject*, ES::AxisEventData&)>;
  using PointerEvent = Engine::Event<void(Engine::GameObject*, ES::PointerEventData&)>;
  using BaseEvent = Engine::Event<void(Engine::GameObject*, ES::BaseEventData&)>;
  using AxisEvent = Engine::Event<void(Engine::GameObject*, ES::AxisEventData&)>;

  static constexpr const char* kDeadlockWarning = "点击可能发生死锁， 忽略事件发送: 穿透事件 Point";

  // Null for a null or destroyed object; otherwise its trigger, added when missing.
  static UIEventTrigger* Get(Engine::GameObject* go);

  PassEventType PassType() const { return m_passEventType; }
  void SetPassType(PassEventType t) { m_passEventType = t; }

  PointerEvent onEnter, onExit, onDown, onUp, onClick, onInitializePotentialDrag, onBeginDrag, onDrag,
      onEndDrag, onDrop, onScroll;
  BaseEvent onSelect, onUpdateSelected, onDeselect;
  AxisEvent onMove;
  BaseEvent onSubmit, onCancel;
  bool touchLock = false;

  void OnPointerEnter(ES::PointerEventData& d) override;
  void OnPointerExit(ES::PointerEventData& d) override;
  void OnPointerDown(ES::PointerEventData& d) override;
  void OnPointerUp(ES::PointerEventData& d) override;
  void OnPointerClick(ES::PointerEventData& d) override;
  void OnInitializePotentialDrag(ES::PointerEventData& d) override;
  void OnBeginDrag(ES::PointerEventData& d) override;
  void OnDrag(ES::PointerEventData& d) override;
  void OnEndDrag(ES::PointerEventData& d) override;
  void OnDrop(ES::PointerEventData& d) override;
  void OnScroll(ES::PointerEventData& d) override;
  void OnSelect(ES::BaseEventData& d) override;
  void OnUpdateSelected(ES::BaseEventData& d) override;
  void OnDeselect(ES::BaseEventData& d) override;
  void OnMove(ES::AxisEventData& d) override;
  void OnSubmit(ES::BaseEventData& d) override;
  void OnCancel(ES::BaseEventData& d) override;

 protected:
  template <class H>
  void PassEvent(ES::BaseEventData& data, ES::EventFunction<H> fn);
  template <class H>
  void PassEventAtPoint(ES::BaseEventData& data, ES::EventFunction<H> fn);
  template <class H>
  void PassEventAtPointOneByOne(ES::BaseEventData& data, ES::EventFunction<H> fn);
  template <class H>
  void PassEventHierarchy(ES::BaseEventData& data, ES::EventFunction<H> fn);

  bool isOnTouch = false;

 private:
  template <class H, class E, class D>
  void Handle(E& callbacks, D& data, ES::EventFunction<H> fn);
  // True (after the warning) when `target` carries a trigger already handling this event.
  static bool RefuseLoop(Engine::GameObject* target, const ES::BaseEventData& data);
  static void Warn(Engine::GameObject* target);
  static std::vector<ES::RaycastResult> HitsUnderPointer();

  PassEventType m_passEventType = PassEventType::None;
};

}  // namespace Lumeko::Framework::Events
