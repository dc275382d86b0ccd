// Ray casting, the pointer input module and selection of the UI event system.
#include "Platform/UI/EventSystem.h"

#include <algorithm>
#include <cmath>

#include "Platform/Core/Transform.h"
#include "Platform/Input/Collider2D.h"
#include "Platform/Input/Input.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/ExecuteEvents.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/RectTransform.h"

namespace Engine::EventSystems {
namespace {

std::vector<Handle<EventSystem>>& Systems() {
  static std::vector<Handle<EventSystem>> list;
  return list;
}

void Walk(Transform* t, int& depth, const std::function<void(Transform*, int)>& visit) {
  if (!t || !t->gameObject()->activeInHierarchy()) return;
  visit(t, depth++);
  for (std::size_t i = 0; i < t->childCount(); ++i) Walk(t->GetChild(i), depth, visit);
}

std::vector<GameObject*> Chain(GameObject* go) {
  std::vector<GameObject*> out;
  for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) out.push_back(t->gameObject());
  return out;
}

}  // namespace

GameObject* BaseEventData::selectedObject() const {
  return eventSystem_ ? eventSystem_->currentSelectedGameObject() : nullptr;
}

void GraphicRaycaster::Raycast(const PointerEventData& data, std::vector<RaycastResult>& out) {
  Canvas* canvas = GetComponent<Canvas>();
  if (!canvas) return;
  int depth = 0;
  Walk(transform(), depth, [&](Transform* t, int d) {
    auto* rt = dynamic_cast<RectTransform*>(t);
    if (!rt) return;
    for (Graphic* g : t->gameObject()->GetComponents<Graphic>()) {
      if (!g->raycastTarget || !g->isActiveAndEnabled()) continue;
      if (!rt->ContainsWorldPoint(data.position)) continue;
      RaycastResult r;
      r.gameObject = t->gameObject();
      r.module = this;
      r.depth = d;
      r.sortingOrder = canvas->sortingOrder;
      r.screenPosition = data.position;
      r.worldPosition = {data.position.x, data.position.y, t->position().z};
      out.push_back(r);
      break;
    }
  });
}

int GraphicRaycaster::sortOrderPriority() const {
  Canvas* c = GetComponent<Canvas>();
  return c && c->renderMode == RenderMode::ScreenSpaceOverlay ? c->sortingOrder : 0;
}

void Physics2DRaycaster::Raycast(const PointerEventData& data, std::vector<RaycastResult>& out) {
  for (Collider2D* c : Object::FindObjectsOfType<Collider2D>()) {
    if (!c->isActiveAndEnabled() || !c->OverlapPoint(data.position)) continue;
    RaycastResult r;
    r.gameObject = c->gameObject();
    r.module = this;
    r.distance = c->transform()->position().z;
    r.screenPosition = data.position;
    r.worldPosition = {data.position.x, data.position.y, r.distance};
    out.push_back(r);
  }
}

EventSystem* EventSystem::current() {
  auto& list = Systems();
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (EventSystem* e = it->Get()) return e;
  return nullptr;
}

void EventSystem::OnEnable() {
  auto& list = Systems();
  std::erase_if(list, [](const Handle<EventSystem>& h) { return h.IsNull(); });
  list.emplace_back(this);
}
void EventSystem::OnDisable() {
  auto& list = Systems();
  Handle<EventSystem> me(this);
  std::erase_if(list, [&](const Handle<EventSystem>& h) { return h.IsNull() || h == me; });
}

void EventSystem::RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& out) {
  out.clear();
  struct Ranked {
    RaycastResult hit;
    int priority;
  };
  std::vector<Ranked> ranked;
  std::vector<RaycastResult> part;
  for (BaseRaycaster* r : Object::FindObjectsOfType<BaseRaycaster>()) {
    if (!r->isActiveAndEnabled()) continue;
    part.clear();
    r->Raycast(data, part);
    for (auto& h : part) ranked.push_back({h, r->sortOrderPriority()});
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
    if (a.priority != b.priority) return a.priority > b.priority;
    if (a.hit.sortingOrder != b.hit.sortingOrder) return a.hit.sortingOrder > b.hit.sortingOrder;
    if (a.hit.depth != b.hit.depth) return a.hit.depth > b.hit.depth;
    return a.hit.distance < b.hit.distance;
  });
  for (auto& r : ranked) out.push_back(r.hit);
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
  if (selected_.Get() == go) return;
  BaseEventData data(this);
  if (GameObject* old = selected_.Get()) ExecuteEvents::Execute<IDeselectHandler>(old, data, ExecuteEvents::deselectHandler);
  selected_ = go;
  if (go) ExecuteEvents::Execute<ISelectHandler>(go, data, ExecuteEvents::selectHandler);
}

bool EventSystem::IsPointerOverGameObject() const {
  return pointer_ && pointer_->pointerEnter.Get() != nullptr;
}

void EventSystem::SendMove(MoveDirection dir) {
  AxisEventData data(this);
  data.moveDir = dir;
  static const Vector2 vectors[] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}, {0, 0}};
  data.moveVector = vectors[static_cast<int>(dir)];
  if (GameObject* s = selected_.Get()) ExecuteEvents::Execute<IMoveHandler>(s, data, ExecuteEvents::moveHandler);
}
void EventSystem::SendSubmit() {
  BaseEventData data(this);
  if (GameObject* s = selected_.Get()) ExecuteEvents::Execute<ISubmitHandler>(s, data, ExecuteEvents::submitHandler);
}
void EventSystem::SendCancel() {
  BaseEventData data(this);
  if (GameObject* s = selected_.Get()) ExecuteEvents::Execute<ICancelHandler>(s, data, ExecuteEvents::cancelHandler);
}

void EventSystem::Update() {
  if (current() != this) return;
  ProcessPointer();
  if (GameObject* s = selected_.Get()) {
    BaseEventData data(this);
    ExecuteEvents::Execute<IUpdateSelectedHandler>(s, data, ExecuteEvents::updateSelectedHandler);
  }
}

void EventSystem::ProcessPointer() {
  if (!pointer_) pointer_ = std::make_unique<PointerEventData>(this);
  PointerEventData& p = *pointer_;
  p.Reset();
  Vector3 m = Input::mousePosition();
  Vector2 pos{m.x, m.y};
  p.delta = pos - p.position;
  p.position = pos;
  p.scrollDelta = Input::mouseScrollDelta();
  p.pointerId = -1;
  p.button = InputButton::Left;

  std::vector<RaycastResult> hits;
  RaycastAll(p, hits);
  p.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
  GameObject* cur = p.pointerCurrentRaycast.gameObject.Get();

  // Hover: exits up the old chain and enters down the new one, stopping at their common ancestor.
  GameObject* entered = p.pointerEnter.Get();
  if (entered != cur) {
    std::vector<GameObject*> oldChain = Chain(entered), newChain = Chain(cur);
    for (GameObject* g : oldChain) {
      if (std::find(newChain.begin(), newChain.end(), g) != newChain.end()) break;
      ExecuteEvents::Execute<IPointerExitHandler>(g, p, ExecuteEvents::pointerExitHandler);
      std::erase_if(p.hovered, [&](const Handle<GameObject>& h) { return h.Get() == g || h.IsNull(); });
    }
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
    p.pointerPressRaycast = p.pointerCurrentRaycast;
    GameObject* down = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(cur, p, ExecuteEvents::pointerDownHandler);
    if (!down) down = ExecuteEvents::GetEventHandler<IPointerClickHandler>(cur);
    p.pointerPress = down;
    p.rawPointerPress = cur;
    GameObject* drag = ExecuteEvents::GetEventHandler<IDragHandler>(cur);
    p.pointerDrag = drag;
    if (drag) ExecuteEvents::Execute<IInitializePotentialDragHandler>(drag, p, ExecuteEvents::initializePotentialDrag);
  } else if (pressed && wasPressed_) {
    GameObject* drag = p.pointerDrag.Get();
    if (drag && !p.dragging) {
      Vector2 moved = pos - p.pressPosition;
      if (!p.useDragThreshold || moved.sqrMagnitude() >= dragThreshold * dragThreshold) {
        ExecuteEvents::Execute<IBeginDragHandler>(drag, p, ExecuteEvents::beginDragHandler);
        p.dragging = true;
      }
    }
    if (drag && p.dragging && p.delta.sqrMagnitude() > 0) {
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
    Input::SetMouseScrollDelta({});
  }
}

}  // namespace Engine::EventSystems
