// Touch receivers, the touch manager and the collider merge.
#include "GameEngine/Modules/Internal/Touch/TouchEvent.h"

#include "GameEngine/Modules/Internal/Touch/LumekoInputModule.h"
#include "GameEngine/Modules/Internal/Touch/TouchMerge.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Transform.h"
#include "Platform/Input/Collider2D.h"
#include "Platform/Log/Debug.h"
#include "Platform/UI/EventSystem.h"

namespace Lumeko::Modules::Touch {

void TouchEvent::OnTouchBegan(Engine::Vector2 position, int fingerId) {
  // A sleeping receiver, or one without a began handler, leaves the flags as the previous touch
  // set them.
  if (isSleep || callbackBegan.Empty()) return;
  int r = callbackBegan.Invoke(position, fingerId);
  switch (r) {
    case 0: break;
    case 2: isPassEvent = false, isSwallowTouch = false; break;
    case 3: isPassEvent = true, isSwallowTouch = false; break;
    case 4: isPassEvent = false, isSwallowTouch = true; break;
    default: isPassEvent = true, isSwallowTouch = true; break;
  }
}

void TouchEvent::OnTouchMoved(Engine::Vector2 position, int fingerId) {
  // The flag belongs to the receiver, not to a finger: after a began result of 2 or 4, moves of
  // every finger stop here until a later began sets it again.
  if (isSleep || !isPassEvent || callbackMoved.Empty()) return;
  callbackMoved.Invoke(position, fingerId);
}

void TouchEvent::OnTouchEnded(Engine::Vector2 position, int fingerId) {
  if (isSleep || !isPassEvent || callbackEnded.Empty()) return;
  callbackEnded.Invoke(position, fingerId);
}

void TouchEvent::ForceEndTouch(int fingerId) {
  auto* system = Engine::EventSystems::EventSystem::current();
  if (!system) return;
  // The cast gives null for a missing module as well as for one of another type, so one test
  // covers both.
  if (auto* module = dynamic_cast<LumekoInputModule*>(system->currentInputModule())) module->ForceEndTouch(this, fingerId);
}

void TouchEvent::Remove() { Engine::Object::Destroy(this); }

namespace {
void ReplaceWith(TouchEvent::TouchCallbackEvent& ev, const TouchEvent::TouchCallback& callback) {
  // Clearing first makes the Set methods replace rather than add; passing an empty callback just
  // removes the handlers.
  ev.Clear();
  if (callback) ev.Add(callback);
}
}  // namespace

void TouchEvent::SetBeganCallback(const TouchCallback& callback) { ReplaceWith(callbackBegan, callback); }
void TouchEvent::SetMovedCallback(const TouchCallback& callback) { ReplaceWith(callbackMoved, callback); }
void TouchEvent::SetEndedCallback(const TouchCallback& callback) { ReplaceWith(callbackEnded, callback); }

void TouchEvent::OnDestroy() {
  callbackBegan.Clear();
  callbackMoved.Clear();
  callbackEnded.Clear();
}

TouchEvent* TouchManager::BindTouch(Engine::GameObject* obj, bool isSleep) {
  if (!obj) return nullptr;
  TouchEvent* t = obj->GetComponent<TouchEvent>();
  if (!t) t = &obj->AddComponent<TouchEvent>();
  // A receiver that already exists keeps its handlers and other flags; only the sleep state
  // changes. AwakeTouch and SleepTouch come through here too, so they also add a missing receiver.
  t->isSleep = isSleep;
  return t;
}

void TouchManager::UnbindTouch(Engine::GameObject* obj) {
  if (!obj) return;
  if (TouchEvent* t = obj->GetComponent<TouchEvent>()) Engine::Object::Destroy(t);
}

void TouchMerge::Start() {
  using Engine::BoxCollider2D;
  using Engine::Collider2D;
  std::vector<Collider2D*> found = GetComponentsInChildren<Collider2D>(false);
  auto* target = GetComponent<BoxCollider2D>();
  if (found.empty() && !target) {
    Engine::Debug::LogWarning("TouchMerge on '" + name() + "': no 2D collider to merge");
    return;
  }
  bool existed = target != nullptr;
  // Starts from a real collider's bounds, because an empty box at the origin would stretch the
  // union to include the origin.
  Engine::Bounds united = existed ? target->bounds() : found.front()->bounds();
  if (!target) target = &gameObject()->AddComponent<BoxCollider2D>();
  for (Collider2D* c : found) {
    // The object's own box is in the list when it existed before; it is already counted and must
    // survive the loop.
    if (c == target) continue;
    // The bounds have to be read before the collider is destroyed below.
    Engine::Bounds b = c->bounds();
    united.Encapsulate(b.min());
    united.Encapsulate(b.max());
    Engine::Object::DestroyImmediate(c);
  }
  Engine::Vector3 p = transform()->position();
  // Turns the world box into an offset from the object. A union from x 1 to 5 with the object at x
  // 2 has centre 3 and extent 2, giving offset 1 and size 4.
  target->offset = {united.center.x - p.x, united.center.y - p.y};
  target->size = {united.extents.x * 2, united.extents.y * 2};
}

}  // namespace Lumeko::Modules::Touch
