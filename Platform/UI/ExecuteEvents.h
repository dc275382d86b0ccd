// Dispatch of one UI event to an object (every handler component on it) or up its parent chain.
#pragma once

#include <exception>
#include <stdexcept>
#include <vector>

#include "Platform/Core/Behaviour.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Log/Debug.h"
#include "Platform/UI/EventHandlers.h"

namespace Engine::EventSystems {

// Calls the handler of kind H on a component with the event data (the data is cast to the kind's own).
template <class H>
using EventFunction = void (*)(H& handler, BaseEventData& data);

class ExecuteEvents {
 public:
  // Runs `fn` on every enabled, active H component of `target`; false when none. A throwing handler is
  // logged and the others still run.
  template <class H>
  static bool Execute(GameObject* target, BaseEventData& data, EventFunction<H> fn) {
    if (!target) return false;
    std::vector<Handle<Component>> handlers;
    for (Component* c : target->GetAllComponents())
      if (IsHandler<H>(c)) handlers.emplace_back(c);
    for (auto& h : handlers) {
      Component* c = h.Get();
      if (!c) continue;
      try {
        fn(*dynamic_cast<H*>(c), data);
      } catch (const std::exception& e) {
        Debug::LogException(e);
      } catch (...) {
        Debug::LogException(std::current_exception());
      }
    }
    return !handlers.empty();
  }
  // The nearest object from `root` upward with an H component, or nullptr.
  template <class H>
  static GameObject* GetEventHandler(GameObject* root) {
    for (Transform* t = root ? root->transform() : nullptr; t; t = t->parent())
      if (CanHandle<H>(t->gameObject())) return t->gameObject();
    return nullptr;
  }
  // Executes on the nearest handler from `root` upward; returns it, or nullptr.
  template <class H>
  static GameObject* ExecuteHierarchy(GameObject* root, BaseEventData& data, EventFunction<H> fn) {
    GameObject* target = GetEventHandler<H>(root);
    if (target) Execute<H>(target, data, fn);
    return target;
  }
  template <class H>
  static bool CanHandle(GameObject* go) {
    if (!go) return false;
    for (Component* c : go->GetAllComponents())
      if (IsHandler<H>(c)) return true;
    return false;
  }

  static void pointerEnterHandler(IPointerEnterHandler& h, BaseEventData& d) { h.OnPointerEnter(P(d)); }
  static void pointerExitHandler(IPointerExitHandler& h, BaseEventData& d) { h.OnPointerExit(P(d)); }
  static void pointerDownHandler(IPointerDownHandler& h, BaseEventData& d) { h.OnPointerDown(P(d)); }
  static void pointerUpHandler(IPointerUpHandler& h, BaseEventData& d) { h.OnPointerUp(P(d)); }
  static void pointerClickHandler(IPointerClickHandler& h, BaseEventData& d) { h.OnPointerClick(P(d)); }
  static void initializePotentialDrag(IInitializePotentialDragHandler& h, BaseEventData& d) {
    h.OnInitializePotentialDrag(P(d));
  }
  static void beginDragHandler(IBeginDragHandler& h, BaseEventData& d) { h.OnBeginDrag(P(d)); }
  static void dragHandler(IDragHandler& h, BaseEventData& d) { h.OnDrag(P(d)); }
  static void endDragHandler(IEndDragHandler& h, BaseEventData& d) { h.OnEndDrag(P(d)); }
  static void dropHandler(IDropHandler& h, BaseEventData& d) { h.OnDrop(P(d)); }
  static void scrollHandler(IScrollHandler& h, BaseEventData& d) { h.OnScroll(P(d)); }
  static void selectHandler(ISelectHandler& h, BaseEventData& d) { h.OnSelect(d); }
  static void updateSelectedHandler(IUpdateSelectedHandler& h, BaseEventData& d) { h.OnUpdateSelected(d); }
  static void deselectHandler(IDeselectHandler& h, BaseEventData& d) { h.OnDeselect(d); }
  static void moveHandler(IMoveHandler& h, BaseEventData& d) {
    auto* a = dynamic_cast<AxisEventData*>(&d);
    if (!a) throw std::invalid_argument("a move event needs axis event data");
    h.OnMove(*a);
  }
  static void submitHandler(ISubmitHandler& h, BaseEventData& d) { h.OnSubmit(d); }
  static void cancelHandler(ICancelHandler& h, BaseEventData& d) { h.OnCancel(d); }

 private:
  template <class H>
  static bool IsHandler(Component* c) {
    if (!c || !dynamic_cast<H*>(c)) return false;
    auto* b = dynamic_cast<Behaviour*>(c);
    return !b || b->isActiveAndEnabled();
  }
  static PointerEventData& P(BaseEventData& d) {
    if (auto* p = dynamic_cast<PointerEventData*>(&d)) return *p;
    throw std::invalid_argument("a pointer event needs pointer event data");
  }
};

}  // namespace Engine::EventSystems
