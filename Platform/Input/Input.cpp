// Pointer state, the scripted pointer, 2D boxes and the raising of physics and mouse callbacks.
#include "Platform/Input/Input.h"

#include <cmath>
#include <exception>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Core/PlayerLoop.h"
#include "Platform/Core/Transform.h"
#include "Platform/Input/Collider2D.h"
#include "Platform/Input/PhysicsMessages.h"
#include "Platform/Input/ScriptedKeys.h"
#include "Platform/Input/ScriptedPointer.h"
#include "Platform/Log/Debug.h"

namespace Engine {
namespace {
// One finger from touch to lift. `pos` is the latest reported position and `framePos` the one
// shown at the last step; their difference is the frame's delta. `ended` means lifted but perhaps
// not yet shown, `gone` means the lift has been shown and the next finger pass may erase the
// entry.
struct Finger {
  int id = 0;
  Vector2 pos, framePos;
  TouchType type = TouchType::Direct;
  bool began = false, moved = false, ended = false, canceled = false, gone = false;
};
// Edges are kept twice: sources write the pending sets, scripts read the frame sets, and NextFrame
// moves one into the other. That keeps an answer stable for the whole frame, whenever events
// arrive. Mouse position, scroll and held states have no pending copy and change at once.
struct InputState {
  Vector3 mouse{};
  bool buttons[3] = {false, false, false};
  bool pendingDown[3] = {false, false, false}, pendingUp[3] = {false, false, false};
  bool frameDown[3] = {false, false, false}, frameUp[3] = {false, false, false};
  Vector2 scroll{};
  bool touchSupported = false;
  std::vector<Finger> fingers;
  std::vector<Touch> frame;
  bool explicitPending = false;
  std::vector<Touch> explicitTouches;
  std::map<int, bool> keys, pendingKeyDown, frameKeyDown;
  std::vector<KeyboardEvent> pendingKeyboard, frameKeyboard;
};
InputState& I() {
  static InputState s;
  return s;
}
bool ValidButton(int b) { return b >= 0 && b < 3; }
// Skips entries already shown as lifted, so an id can be used again before its old entry is
// erased.
Finger* FindFinger(int id) {
  for (auto& f : I().fingers)
    if (f.id == id && !f.gone) return &f;
  return nullptr;
}
}  // namespace

Vector3 Input::mousePosition() { return I().mouse; }
void Input::SetMousePosition(Vector3 position) { I().mouse = position; }
bool Input::GetMouseButton(int button) { return ValidButton(button) && I().buttons[button]; }
bool Input::GetMouseButtonDown(int button) { return ValidButton(button) && I().frameDown[button]; }
bool Input::GetMouseButtonUp(int button) { return ValidButton(button) && I().frameUp[button]; }
void Input::SetMouseButton(int button, bool held) {
  if (!ValidButton(button)) return;
  auto& s = I();
  // Edges come from changes of the held state, so repeated reports of a held button add none. A
  // press and release between two steps set both: in the next frame GetMouseButtonDown and
  // GetMouseButtonUp are both true while GetMouseButton is false.
  if (held && !s.buttons[button]) s.pendingDown[button] = true;
  if (!held && s.buttons[button]) s.pendingUp[button] = true;
  s.buttons[button] = held;
}
Vector2 Input::mouseScrollDelta() { return I().scroll; }
void Input::SetMouseScrollDelta(Vector2 delta) { I().scroll = delta; }

bool Input::touchSupported() { return I().touchSupported; }
void Input::SetTouchSupported(bool supported) { I().touchSupported = supported; }
int Input::touchCount() { return static_cast<int>(I().frame.size()); }
Touch Input::GetTouch(int index) {
  const auto& f = I().frame;
  if (index < 0 || index >= static_cast<int>(f.size())) throw std::out_of_range("Input.GetTouch: index " + std::to_string(index));
  return f[static_cast<std::size_t>(index)];
}
const std::vector<Touch>& Input::touches() { return I().frame; }

void Input::FingerDown(int fingerId, Vector2 position, TouchType type) {
  auto& s = I();
  // A second down for a finger still touching counts as a move, not a new touch. A finger already
  // lifted does not match, so its id starts a fresh entry.
  if (Finger* f = FindFinger(fingerId); f && !f->ended) {
    f->pos = position;
    f->moved = true;
    return;
  }
  Finger f;
  f.id = fingerId;
  f.pos = f.framePos = position;
  f.type = type;
  f.began = true;
  s.fingers.push_back(f);
}
void Input::FingerMove(int fingerId, Vector2 position) {
  if (Finger* f = FindFinger(fingerId); f && !f->ended) {
    // The flag accumulates: moving away and back before the step still gives the phase Moved, with
    // a zero delta.
    f->moved = f->moved || !(f->pos == position);
    f->pos = position;
  }
}
void Input::FingerUp(int fingerId, Vector2 position, bool canceled) {
  if (Finger* f = FindFinger(fingerId); f && !f->ended) {
    f->pos = position;
    f->ended = true;
    f->canceled = canceled;
  }
}
// Takes effect at the next NextFrame and for that one frame only.
void Input::SetTouches(std::vector<Touch> touches) {
  I().explicitPending = true;
  I().explicitTouches = std::move(touches);
}

bool Input::GetKey(KeyCode key) {
  auto it = I().keys.find(static_cast<int>(key));
  return it != I().keys.end() && it->second;
}
bool Input::GetKeyDown(KeyCode key) {
  auto it = I().frameKeyDown.find(static_cast<int>(key));
  return it != I().frameKeyDown.end() && it->second;
}
void Input::SetKey(KeyCode key, bool held) {
  auto& s = I();
  int k = static_cast<int>(key);
  if (held && !s.keys[k]) s.pendingKeyDown[k] = true;
  s.keys[k] = held;
}

const std::vector<KeyboardEvent>& Input::keyboardEvents() { return I().frameKeyboard; }
std::string Input::inputString() {
  std::string out;
  for (const auto& e : I().frameKeyboard) out += e.text;
  return out;
}
void Input::PushKeyboardEvent(KeyboardEvent event) {
  InstallStep();
  I().pendingKeyboard.push_back(std::move(event));
}

// Sources must have reported before this runs, since whatever arrives later shows one frame later.
// Each pending container is cleared after being moved from, because a moved-from container's
// contents are unspecified.
void Input::NextFrame() {
  auto& s = I();
  s.frameKeyboard = std::move(s.pendingKeyboard);
  s.pendingKeyboard.clear();
  for (int b = 0; b < 3; ++b) {
    s.frameDown[b] = s.pendingDown[b];
    s.frameUp[b] = s.pendingUp[b];
    s.pendingDown[b] = s.pendingUp[b] = false;
  }
  s.frameKeyDown = std::move(s.pendingKeyDown);
  s.pendingKeyDown.clear();
  // Scripted touches take the whole frame. Returning here leaves the real fingers untouched, so
  // their pending starts, moves and lifts show at the next step without a script.
  if (s.explicitPending) {
    s.frame = std::move(s.explicitTouches);
    s.explicitTouches.clear();
    s.explicitPending = false;
    return;
  }
  // Erased one step after the lift was shown, so the finger appears once as Ended or Canceled and
  // then vanishes.
  std::erase_if(s.fingers, [](const Finger& f) { return f.gone; });
  s.frame.clear();
  for (Finger& f : s.fingers) {
    Touch t;
    t.fingerId = f.id;
    t.position = f.pos;
    t.deltaPosition = f.pos - f.framePos;
    t.type = f.type;
    // Began is tested before the lift so that a quick tap is not lost: down and up between two
    // steps give Began first, with `ended` kept, then Ended at the next step. The delta of a first
    // frame is forced to zero even if the finger has moved since touching.
    if (f.began) {
      t.phase = TouchPhase::Began;
      t.deltaPosition = {};
      f.began = false;
    } else if (f.ended) {
      t.phase = f.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
      f.gone = true;
    } else {
      t.phase = f.moved ? TouchPhase::Moved : TouchPhase::Stationary;
    }
    f.moved = false;
    f.framePos = f.pos;
    s.frame.push_back(t);
  }
}

namespace {
std::vector<std::function<void()>>& Sources() {
  static std::vector<std::function<void()>> sources;
  return sources;
}
}  // namespace

// Safe to call repeatedly, as the scripted pointer does before each move or press; only the first
// call sets the step. The step looks up Sources each time it runs, so sources added later are
// pumped too. Pumping before NextFrame lets their events count in the frame about to start.
void Input::InstallStep() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  PlayerLoop::SetStep(PlayerLoop::Step::Input, [] {
    for (auto& pump : Sources()) pump();
    NextFrame();
  });
}

void Input::AddSource(std::function<void()> pump) {
  Sources().push_back(std::move(pump));
  InstallStep();
}

// Drops held, pending and frame state alike. The sources and the installed step live outside
// InputState and stay in place.
void Input::Reset() { I() = InputState{}; }

void ScriptedPointer::MoveTo(Vector2 screen) { Input::InstallStep(); Input::SetMousePosition({screen.x, screen.y, 0}); }
void ScriptedPointer::Press(int button) { Input::InstallStep(); Input::SetMouseButton(button, true); }
void ScriptedPointer::Release(int button) { Input::InstallStep(); Input::SetMouseButton(button, false); }
void ScriptedKeys::Type(const std::string& text) { Input::PushKeyboardEvent({KeyCode::None, text, false, false}); }
void ScriptedKeys::Press(KeyCode key, bool shift, bool control) {
  Input::PushKeyboardEvent({key, {}, shift, control});
}

void ScriptedPointer::Scroll(Vector2 delta) { Input::SetMouseScrollDelta(delta); }
// `frame` is expected to run the input step. Called between press and release, it puts the two
// edges in separate frames; without it both would fall into one.
void ScriptedPointer::Click(Vector2 screen, const std::function<void()>& frame) {
  MoveTo(screen);
  Press();
  frame();
  Release();
  frame();
}
void ScriptedPointer::TouchDown(int fingerId, Vector2 screen) {
  Input::InstallStep();
  Input::SetTouchSupported(true);
  Input::FingerDown(fingerId, screen);
}
void ScriptedPointer::TouchMove(int fingerId, Vector2 screen) { Input::FingerMove(fingerId, screen); }
void ScriptedPointer::TouchUp(int fingerId, Vector2 screen) { Input::FingerUp(fingerId, screen); }
void ScriptedPointer::TouchCancel(int fingerId, Vector2 screen) { Input::FingerUp(fingerId, screen, true); }

Rect Collider2D::WorldRect() const {
  Transform* t = transform();
  Vector3 p = t ? t->position() : Vector3{};
  Vector3 s = t ? t->lossyScale() : Vector3::one();
  // The size takes the scale's absolute value, so a mirrored object keeps a positive box, while
  // the offset keeps the sign and flips sides. With position 10, offset 1, size 2 and scale -3 in
  // x, the width is 6, the centre 7 and the box runs from 4 to 10. Rotation is not applied.
  float w = size.x * std::abs(s.x), h = size.y * std::abs(s.y);
  float cx = p.x + offset.x * s.x, cy = p.y + offset.y * s.y;
  return {cx - w / 2, cy - h / 2, w, h};
}

bool Collider2D::OverlapPoint(Vector2 world) const {
  Rect r = WorldRect();
  // All four edges count as inside, so a point on the shared edge of two touching boxes is in
  // both.
  return world.x >= r.x && world.x <= r.x + r.width && world.y >= r.y && world.y <= r.y + r.height;
}

namespace {
template <class I, class F>
void Each(GameObject& go, F&& call) {
  // An inactive object receives nothing. This is tested once, before the loop, while each
  // Behaviour's own state is tested just before its call, so a receiver disabled by an earlier one
  // is passed over.
  if (!go.activeInHierarchy()) return;
  for (Component* c : go.GetAllComponents()) {
    auto* r = dynamic_cast<I*>(c);
    if (!r) continue;
    if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->isActiveAndEnabled()) continue;
    // Caught per receiver, so one that throws is logged and the rest still get the message.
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
