// The handler kinds the UI event system dispatches; a component implements the ones it wants.
#pragma once

#include "Platform/UI/EventData.h"

namespace Engine::EventSystems {

// Declares one interface for each UI event, all on an empty common base. Each has a single pure
// virtual method that takes its event data by reference, so what a handler changes, such as the
// used flag, is seen by the sender. The input module and the event system name the interface type
// when they dispatch an event.
class IEventSystemHandler {
 public:
  virtual ~IEventSystemHandler() = default;
};

// Virtual inheritance gives a component with several handler kinds one shared base, so converting
// it to IEventSystemHandler stays unambiguous.
#define LUMEKO_UI_HANDLER(Name, Method, Data)          \
  class Name : public virtual IEventSystemHandler {    \
   public:                                             \
    virtual void Method(Data& eventData) = 0;          \
  };

// Expands to a class IPointerEnterHandler with the method OnPointerEnter(PointerEventData&).
LUMEKO_UI_HANDLER(IPointerEnterHandler, OnPointerEnter, PointerEventData)
LUMEKO_UI_HANDLER(IPointerExitHandler, OnPointerExit, PointerEventData)
LUMEKO_UI_HANDLER(IPointerDownHandler, OnPointerDown, PointerEventData)
LUMEKO_UI_HANDLER(IPointerUpHandler, OnPointerUp, PointerEventData)
LUMEKO_UI_HANDLER(IPointerClickHandler, OnPointerClick, PointerEventData)
LUMEKO_UI_HANDLER(IInitializePotentialDragHandler, OnInitializePotentialDrag, PointerEventData)
LUMEKO_UI_HANDLER(IBeginDragHandler, OnBeginDrag, PointerEventData)
LUMEKO_UI_HANDLER(IDragHandler, OnDrag, PointerEventData)
LUMEKO_UI_HANDLER(IEndDragHandler, OnEndDrag, PointerEventData)
LUMEKO_UI_HANDLER(IDropHandler, OnDrop, PointerEventData)
LUMEKO_UI_HANDLER(IScrollHandler, OnScroll, PointerEventData)
LUMEKO_UI_HANDLER(ISelectHandler, OnSelect, BaseEventData)
LUMEKO_UI_HANDLER(IUpdateSelectedHandler, OnUpdateSelected, BaseEventData)
LUMEKO_UI_HANDLER(IDeselectHandler, OnDeselect, BaseEventData)
LUMEKO_UI_HANDLER(IMoveHandler, OnMove, AxisEventData)
LUMEKO_UI_HANDLER(ISubmitHandler, OnSubmit, BaseEventData)
LUMEKO_UI_HANDLER(ICancelHandler, OnCancel, BaseEventData)

#undef LUMEKO_UI_HANDLER

}  // namespace Engine::EventSystems
