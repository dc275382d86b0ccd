// UI trigger handlers and their pass-through modes.
#include "GameEngine/Framework/Scripts/Events/UIEventTrigger.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Platform/Input/Input.h"
#include "Platform/Log/Debug.h"
#include "Platform/UI/EventSystem.h"

namespace Lumeko::Framework::Events {
namespace {

// The triggers handling each event right now, innermost last: (event data, object id).
std::vector<std::pair<const ES::BaseEventData*, Engine::InstanceId>>& Chain() {
  // One list serves all triggers, because a loop runs through several of them. It has no lock, so
  // handlers must stay on one thread. The data pointer is only compared, never followed.
  static std::vector<std::pair<const ES::BaseEventData*, Engine::InstanceId>> chain;
  return chain;
}

// The destructor removes the entry even when a callback throws. Scopes nest strictly, so the last
// entry is its own; a copy would pop twice, hence the deleted copy operations.
struct ChainScope {
  ChainScope(const ES::BaseEventData& d, Engine::InstanceId id) { Chain().emplace_back(&d, id); }
  ~ChainScope() { Chain().pop_back(); }
  ChainScope(const ChainScope&) = delete;
  ChainScope& operator=(const ChainScope&) = delete;
};

}  // namespace

// Null comes back only for a null or destroyed object; otherwise a missing trigger is added, and
// later calls find that same one.
UIEventTrigger* UIEventTrigger::Get(Engine::GameObject* go) {
  if (!go || go->IsDestroyed()) return nullptr;
  if (auto* t = go->GetComponent<UIEventTrigger>()) return t;
  return &go->AddComponent<UIEventTrigger>();
}

void UIEventTrigger::Warn(Engine::GameObject* target) {
  Engine::Debug::LogWarning(std::string(kDeadlockWarning) + target->name());
}

// A loop needs both the same event data and the same object, so a trigger may still take a
// different event while busy. If A passes to B and B picks A, the chain holds A and B for that
// data, and A is refused with a warning. Targets without a trigger are let through, as they do not
// pass events on by these modes.
bool UIEventTrigger::RefuseLoop(Engine::GameObject* target, const ES::BaseEventData& data) {
  if (!target) return false;
  auto* trigger = target->GetComponent<UIEventTrigger>();
  if (!trigger) return false;
  for (auto& [d, id] : Chain())
    if (d == &data && id == target->GetInstanceID()) {
      Warn(target);
      return true;
    }
  return false;
}

// The scope opens before the callbacks, so an event that a callback sends on itself is also seen
// by RefuseLoop. The pass mode is read after the callbacks, so one that changes PassType affects
// this very event.
template <class H, class E, class D>
void UIEventTrigger::Handle(E& callbacks, D& data, ES::EventFunction<H> fn) {
  ChainScope scope(data, gameObject()->GetInstanceID());
  if (!callbacks.Empty()) callbacks.Invoke(gameObject(), data);
  PassEvent<H>(data, fn);
}

template <class H>
void UIEventTrigger::PassEvent(ES::BaseEventData& data, ES::EventFunction<H> fn) {
  switch (m_passEventType) {
    case PassEventType::Point: PassEventAtPoint<H>(data, fn); break;
    case PassEventType::Hierarchy: PassEventHierarchy<H>(data, fn); break;
    case PassEventType::PointOneByOne: PassEventAtPointOneByOne<H>(data, fn); break;
    case PassEventType::None: break;
  }
}

// Casts afresh at the current mouse position instead of using the event's own, because passing
// works on BaseEventData, which also stands for events such as select and submit.
std::vector<ES::RaycastResult> UIEventTrigger::HitsUnderPointer() {
  std::vector<ES::RaycastResult> hits;
  ES::EventSystem* system = ES::EventSystem::current();
  if (!system) return hits;  // only a direct call from a script has no event system
  ES::PointerEventData probe(system);
  Engine::Vector3 m = Engine::Input::mousePosition();
  probe.position = {m.x, m.y};
  system->RaycastAll(probe, hits);
  return hits;
}

// Sends the event to at most one object: the first hit that is neither this object nor a trigger
// in Point mode. With hits self, P in Point mode, then B, it warns about P and executes on B. The
// search ends at B whether or not B handles the event.
template <class H>
void UIEventTrigger::PassEventAtPoint(ES::BaseEventData& data, ES::EventFunction<H> fn) {
  for (auto& hit : HitsUnderPointer()) {
    Engine::GameObject* go = hit.gameObject.Get();
    if (!go || go == gameObject()) continue;
    // Two stacked triggers in this mode would each find the other under the same pointer, so such
    // a target is skipped.
    if (auto* t = go->GetComponent<UIEventTrigger>(); t && t->PassType() == PassEventType::Point) {
      Warn(go);
      continue;
    }
    if (RefuseLoop(go, data)) return;
    ES::ExecuteEvents::Execute<H>(go, data, fn);
    return;
  }
}

// Hits up to and including this object are skipped, and the first later one with a trigger gets
// the event. With hits X, self, B without a trigger, then C with one, C receives it. If C has the
// same mode it continues from its own place, which moves the event on step by step. When this
// object is not among the hits, nothing is passed.
template <class H>
void UIEventTrigger::PassEventAtPointOneByOne(ES::BaseEventData& data, ES::EventFunction<H> fn) {
  bool afterSelf = false;
  for (auto& hit : HitsUnderPointer()) {
    Engine::GameObject* go = hit.gameObject.Get();
    if (!go) continue;
    if (!afterSelf) {
      afterSelf = go == gameObject();
      continue;
    }
    if (!go->GetComponent<UIEventTrigger>()) continue;
    if (RefuseLoop(go, data)) return;
    ES::ExecuteEvents::Execute<H>(go, data, fn);
    return;
  }
}

// The search starts at the parent because this trigger handles the event itself and would
// otherwise be its own target. A root object passes nothing.
template <class H>
void UIEventTrigger::PassEventHierarchy(ES::BaseEventData& data, ES::EventFunction<H> fn) {
  Engine::Transform* parent = transform()->parent();
  if (!parent) return;
  Engine::GameObject* target = ES::ExecuteEvents::GetEventHandler<H>(parent->gameObject());
  if (!target || RefuseLoop(target, data)) return;
  ES::ExecuteEvents::Execute<H>(target, data, fn);
}

using EE = ES::ExecuteEvents;

// In each handler the interface, the callback list and the execute function must name the same
// event, or the target would receive a different one.
void UIEventTrigger::OnPointerEnter(ES::PointerEventData& d) { Handle<ES::IPointerEnterHandler>(onEnter, d, EE::pointerEnterHandler); }
void UIEventTrigger::OnPointerExit(ES::PointerEventData& d) { Handle<ES::IPointerExitHandler>(onExit, d, EE::pointerExitHandler); }
// A press is dropped entirely, callbacks and passing alike, when touchLock and isOnTouch are both
// set.
void UIEventTrigger::OnPointerDown(ES::PointerEventData& d) {
  if (touchLock && isOnTouch) return;
  touchLock = true;
  Handle<ES::IPointerDownHandler>(onDown, d, EE::pointerDownHandler);
}
void UIEventTrigger::OnPointerUp(ES::PointerEventData& d) {
  // The lock opens before the callbacks run, so it is released even if one of them throws.
  touchLock = false;
  Handle<ES::IPointerUpHandler>(onUp, d, EE::pointerUpHandler);
}
void UIEventTrigger::OnPointerClick(ES::PointerEventData& d) { Handle<ES::IPointerClickHandler>(onClick, d, EE::pointerClickHandler); }
void UIEventTrigger::OnInitializePotentialDrag(ES::PointerEventData& d) {
  Handle<ES::IInitializePotentialDragHandler>(onInitializePotentialDrag, d, EE::initializePotentialDrag);
}
void UIEventTrigger::OnBeginDrag(ES::PointerEventData& d) { Handle<ES::IBeginDragHandler>(onBeginDrag, d, EE::beginDragHandler); }
void UIEventTrigger::OnDrag(ES::PointerEventData& d) { Handle<ES::IDragHandler>(onDrag, d, EE::dragHandler); }
void UIEventTrigger::OnEndDrag(ES::PointerEventData& d) { Handle<ES::IEndDragHandler>(onEndDrag, d, EE::endDragHandler); }
void UIEventTrigger::OnDrop(ES::PointerEventData& d) { Handle<ES::IDropHandler>(onDrop, d, EE::dropHandler); }
void UIEventTrigger::OnScroll(ES::PointerEventData& d) { Handle<ES::IScrollHandler>(onScroll, d, EE::scrollHandler); }
// For events without a pointer, the two point modes still choose their target by the mouse
// position.
void UIEventTrigger::OnSelect(ES::BaseEventData& d) { Handle<ES::ISelectHandler>(onSelect, d, EE::selectHandler); }
void UIEventTrigger::OnUpdateSelected(ES::BaseEventData& d) {
  Handle<ES::IUpdateSelectedHandler>(onUpdateSelected, d, EE::updateSelectedHandler);
}
void UIEventTrigger::OnDeselect(ES::BaseEventData& d) { Handle<ES::IDeselectHandler>(onDeselect, d, EE::deselectHandler); }
// Callbacks receive the full AxisEventData, while the passing step handles it as BaseEventData.
void UIEventTrigger::OnMove(ES::AxisEventData& d) { Handle<ES::IMoveHandler>(onMove, d, EE::moveHandler); }
void UIEventTrigger::OnSubmit(ES::BaseEventData& d) { Handle<ES::ISubmitHandler>(onSubmit, d, EE::submitHandler); }
void UIEventTrigger::OnCancel(ES::BaseEventData& d) { Handle<ES::ICancelHandler>(onCancel, d, EE::cancelHandler); }

}  // namespace Lumeko::Framework::Events
