// The input-module base, pointer data by id and the standalone (mouse) module.
#include "Platform/UI/BaseInputModule.h"

#include <algorithm>

#include "Platform/Core/Transform.h"
#include "Platform/Input/Input.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/ExecuteEvents.h"

namespace Engine::EventSystems {

namespace {
// Turns the mouse state of one step into pointer events on game objects. Process takes the record
// kept for the left mouse id, fills it from Input, ray-casts through the event system, then
// handles hover, the button and the wheel in that order against the object hit. The record stays
// in the pointer module's map between steps, so the press, drag and hover targets set in one step
// are found again in the next, and wasPressed_ tells a press or release from a held button. Chain
// lists an object and its ancestors from the inside out and is empty for null.
std::vector<GameObject*> Chain(GameObject* go) {
  std::vector<GameObject*> out;
  for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) out.push_back(t->gameObject());
  return out;
}
}  // namespace

// The event system is sought on the module's own object; when there is none, Process returns at
// once.
EventSystem* BaseInputModule::eventSystem() const { return GetComponent<EventSystem>(); }

// The map owns the record. The pointer returned stays valid while other ids are added, until
// RemovePointerData or ClearPointerData drops it.
PointerEventData* PointerInputModule::GetPointerData(int id, bool create, bool* created) {
  if (created) *created = false;
  auto it = pointerData_.find(id);
  if (it != pointerData_.end()) return it->second.get();
  if (!create) return nullptr;
  auto data = std::make_unique<PointerEventData>(eventSystem());
  data->pointerId = id;
  // Taken before the move below, which leaves `data` empty.
  PointerEventData* raw = data.get();
  pointerData_.emplace(id, std::move(data));
  if (created) *created = true;
  return raw;
}

PointerEventData* PointerInputModule::GetLastPointerEventData(int id) const {
  auto it = pointerData_.find(id);
  return it == pointerData_.end() ? nullptr : it->second.get();
}

bool PointerInputModule::IsPointerOverGameObject(int pointerId) const {
  PointerEventData* p = GetLastPointerEventData(pointerId);
  return p && p->pointerEnter.Get() != nullptr;
}

std::string PointerInputModule::DebugText() const {
  std::string out = "Pointer Input Module";
  for (const auto& [id, data] : pointerData_) {
    GameObject* enter = data->pointerEnter.Get();
    out += "\n" + std::to_string(id) + ": position (" + std::to_string(data->position.x) + ", " +
           std::to_string(data->position.y) + ") over " + (enter ? enter->name() : "nothing");
  }
  return out;
}

void StandaloneInputModule::DeactivateModule() {
  BaseInputModule::DeactivateModule();
  // Records and button state are dropped together: a button still held at the next Process then
  // counts as a new press, not as a hold on a record without targets.
  ClearPointerData();
  wasPressed_ = false;
}

void StandaloneInputModule::Process() {
  EventSystem* system = eventSystem();
  if (!system) return;
  PointerEventData& p = *GetPointerData(kMouseLeftId, true);
  // Clears the used flag alone; the press, drag and hover targets must outlive the step.
  p.Reset();
  Vector3 m = Input::mousePosition();
  Vector2 pos{m.x, m.y};
  // Must come before the position is overwritten: from (100, 50) to (103, 54) the delta is (3, 4).
  p.delta = pos - p.position;
  p.position = pos;
  p.scrollDelta = Input::mouseScrollDelta();
  p.pointerId = kMouseLeftId;
  p.button = InputButton::Left;

  system->RaycastAll(p, m_RaycastResultCache);
  // RaycastAll sorts the topmost hit to the front. With no hit the result is empty and `cur` is
  // null, which below means over nothing.
  p.pointerCurrentRaycast = m_RaycastResultCache.empty() ? RaycastResult{} : m_RaycastResultCache.front();
  m_RaycastResultCache.clear();
  GameObject* cur = p.pointerCurrentRaycast.gameObject.Get();

  // Hover: exits up the old chain and enters down the new one, stopping at their common ancestor.
  GameObject* entered = p.pointerEnter.Get();
  if (entered != cur) {
    // Moving from button A to button B in the same panel sends an exit to A and an enter to B,
    // while the panel gets neither. Over nothing the new chain is empty, so the whole old chain is
    // exited.
    std::vector<GameObject*> oldChain = Chain(entered), newChain = Chain(cur);
    for (GameObject* g : oldChain) {
      if (std::find(newChain.begin(), newChain.end(), g) != newChain.end()) break;
      ExecuteEvents::Execute<IPointerExitHandler>(g, p, ExecuteEvents::pointerExitHandler);
      std::erase_if(p.hovered, [&](const Handle<GameObject>& h) { return h.Get() == g || h.IsNull(); });
    }
    // Set between the two loops, so exit handlers still read the old object here and enter
    // handlers the new one.
    p.pointerEnter = cur;
    for (GameObject* g : newChain) {
      if (std::find(oldChain.begin(), oldChain.end(), g) != oldChain.end()) break;
      ExecuteEvents::Execute<IPointerEnterHandler>(g, p, ExecuteEvents::pointerEnterHandler);
      p.hovered.emplace_back(g);
    }
  }

  bool pressed = Input::GetMouseButton(0);
  if (pressed && !wasPressed_) {
    p.eligibleForClick = true;
    p.delta = {};
    p.dragging = false;
    p.pressPosition = pos;
    p.useDragThreshold = true;
    p.pointerPressRaycast = p.pointerCurrentRaycast;
    // A press elsewhere ends the selection (an input field stops editing).
    if (ExecuteEvents::GetEventHandler<ISelectHandler>(cur) != system->currentSelectedGameObject())
      system->SetSelectedGameObject(nullptr);
    GameObject* down = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(cur, p, ExecuteEvents::pointerDownHandler);
    // Without a handler for the press itself the click handler becomes the press target, so the
    // release can still be matched to it.
    if (!down) down = ExecuteEvents::GetEventHandler<IPointerClickHandler>(cur);
    p.pointerPress = down;
    p.rawPointerPress = cur;
    GameObject* drag = ExecuteEvents::GetEventHandler<IDragHandler>(cur);
    // Remembered as a candidate; the drag begins once the pointer has moved far enough.
    p.pointerDrag = drag;
    if (drag) ExecuteEvents::Execute<IInitializePotentialDragHandler>(drag, p, ExecuteEvents::initializePotentialDrag);
  } else if (pressed && wasPressed_) {
    GameObject* drag = p.pointerDrag.Get();
    // A drag starts only when the pointer moves (a held, still pointer keeps pressing: track paging).
    if (drag && !p.dragging && p.delta.sqrMagnitude() > 0) {
      Vector2 moved = pos - p.pressPosition;
      // Both sides are squared, which saves the root: with a threshold of 10, a move of (6, 8)
      // gives 100 >= 100 and begins the drag.
      if (!p.useDragThreshold || moved.sqrMagnitude() >= system->dragThreshold * system->dragThreshold) {
        ExecuteEvents::Execute<IBeginDragHandler>(drag, p, ExecuteEvents::beginDragHandler);
        p.dragging = true;
      }
    }
    if (drag && p.dragging && p.delta.sqrMagnitude() > 0) {
      // Dragging an object other than the pressed one, such as a list scrolled by one of its
      // buttons, ends the press early, so the release makes no click. When both are the same
      // object the press stays.
      if (p.pointerPress.Get() && p.pointerPress.Get() != drag) {
        ExecuteEvents::Execute<IPointerUpHandler>(p.pointerPress.Get(), p, ExecuteEvents::pointerUpHandler);
        p.eligibleForClick = false;
        p.pointerPress = nullptr;
        p.rawPointerPress = nullptr;
      }
      ExecuteEvents::Execute<IDragHandler>(drag, p, ExecuteEvents::dragHandler);
    }
  } else if (!pressed && wasPressed_) {
    if (GameObject* press = p.pointerPress.Get())
      ExecuteEvents::Execute<IPointerUpHandler>(press, p, ExecuteEvents::pointerUpHandler);
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(cur);
    // A click needs the release to find the same handler as the press. A drop is tried when there
    // is no click, and the end of the drag follows, while `dragging` and `pointerDrag` are still
    // set.
    if (p.pointerPress.Get() && p.pointerPress.Get() == clickHandler && p.eligibleForClick)
      ExecuteEvents::Execute<IPointerClickHandler>(clickHandler, p, ExecuteEvents::pointerClickHandler);
    else if (p.pointerDrag.Get() && p.dragging)
      ExecuteEvents::ExecuteHierarchy<IDropHandler>(cur, p, ExecuteEvents::dropHandler);
    if (GameObject* drag = p.pointerDrag.Get(); drag && p.dragging)
      ExecuteEvents::Execute<IEndDragHandler>(drag, p, ExecuteEvents::endDragHandler);
    p.eligibleForClick = false;
    p.pointerPress = nullptr;
    p.rawPointerPress = nullptr;
    p.dragging = false;
    p.pointerDrag = nullptr;
  }
  wasPressed_ = pressed;

  if (p.scrollDelta.sqrMagnitude() > 0) {
    ExecuteEvents::ExecuteHierarchy<IScrollHandler>(cur, p, ExecuteEvents::scrollHandler);
    // Zeroed after delivery, so the same wheel movement is not sent again.
    Input::SetMouseScrollDelta({});
  }
}

}  // namespace Engine::EventSystems
