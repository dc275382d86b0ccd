// Pointer state, the scripted pointer, 2D boxes and the raising of physics and mouse callbacks.
#include "Platform/Input/Input.h"

#include <cmath>
#include <exception>
#include <functional>

#include "Platform/Core/Transform.h"
#include "Platform/Input/Collider2D.h"
#include "Platform/Input/PhysicsMessages.h"
#include "Platform/Input/ScriptedPointer.h"
#include "Platform/Log/Debug.h"

namespace Engine {
namespace {
struct InputState {
  Vector3 mouse{};
  bool buttons[3] = {false, false, false};
  Vector2 scroll{};
};
InputState& I() {
  static InputState s;
  return s;
}
}  // namespace

Vector3 Input::mousePosition() { return I().mouse; }
void Input::SetMousePosition(Vector3 position) { I().mouse = position; }
bool Input::GetMouseButton(int button) { return button >= 0 && button < 3 && I().buttons[button]; }
void Input::SetMouseButton(int button, bool held) {
  if (button >= 0 && button < 3) I().buttons[button] = held;
}
Vector2 Input::mouseScrollDelta() { return I().scroll; }
void Input::SetMouseScrollDelta(Vector2 delta) { I().scroll = delta; }
void Input::Reset() { I() = InputState{}; }

void ScriptedPointer::MoveTo(Vector2 screen) { Input::SetMousePosition({screen.x, screen.y, 0}); }
void ScriptedPointer::Press(int button) { Input::SetMouseButton(button, true); }
void ScriptedPointer::Release(int button) { Input::SetMouseButton(button, false); }
void ScriptedPointer::Scroll(Vector2 delta) { Input::SetMouseScrollDelta(delta); }
void ScriptedPointer::Click(Vector2 screen, const std::function<void()>& frame) {
  MoveTo(screen);
  Press();
  frame();
  Release();
  frame();
}

Rect Collider2D::WorldRect() const {
  Transform* t = transform();
  Vector3 p = t ? t->position() : Vector3{};
  Vector3 s = t ? t->lossyScale() : Vector3::one();
  float w = size.x * std::abs(s.x), h = size.y * std::abs(s.y);
  float cx = p.x + offset.x * s.x, cy = p.y + offset.y * s.y;
  return {cx - w / 2, cy - h / 2, w, h};
}

bool Collider2D::OverlapPoint(Vector2 world) const {
  Rect r = WorldRect();
  return world.x >= r.x && world.x <= r.x + r.width && world.y >= r.y && world.y <= r.y + r.height;
}

namespace {
template <class I, class F>
void Each(GameObject& go, F&& call) {
  if (!go.activeInHierarchy()) return;
  for (Component* c : go.GetAllComponents()) {
    auto* r = dynamic_cast<I*>(c);
    if (!r) continue;
    if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->isActiveAndEnabled()) continue;
    try {
      call(*r);
    } catch (const std::exception& e) {
      Debug::LogException(e);
    } catch (...) {
      Debug::LogException(std::current_exception());
    }
  }
}
}  // namespace

void PhysicsMessages::SendCollision(GameObject& go, PhysicsMessage m, const Collision& c) {
  Each<IPhysicsReceiver>(go, [&](IPhysicsReceiver& r) { r.OnCollision(m, c); });
}
void PhysicsMessages::SendTrigger(GameObject& go, PhysicsMessage m, Collider& other) {
  Each<IPhysicsReceiver>(go, [&](IPhysicsReceiver& r) { r.OnTrigger(m, other); });
}
void PhysicsMessages::SendCollision2D(GameObject& go, PhysicsMessage m, const Collision2D& c) {
  Each<IPhysicsReceiver>(go, [&](IPhysicsReceiver& r) { r.OnCollision2D(m, c); });
}
void PhysicsMessages::SendTrigger2D(GameObject& go, PhysicsMessage m, Collider2D& other) {
  Each<IPhysicsReceiver>(go, [&](IPhysicsReceiver& r) { r.OnTrigger2D(m, other); });
}
void PhysicsMessages::SendMouse(GameObject& go, MouseMessage m) {
  Each<IMouseReceiver>(go, [&](IMouseReceiver& r) { r.OnMouse(m); });
}

}  // namespace Engine
