// Touches and the fake mouse finger turned into receivers' began, moved and ended calls.
#include "GameEngine/Modules/Internal/Touch/LumekoInputModule.h"

#include <algorithm>

#include "GameEngine/Framework/Scripts/App/SceneManager.h"
#include "GameEngine/Modules/Internal/Touch/TouchEvent.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Input/Input.h"
#include "Platform/Log/Debug.h"
#include "Platform/UI/EventSystem.h"

namespace Lumeko::Modules::Touch {

using Engine::Input;
using Engine::Vector2;

void LumekoInputModule::Awake() { Input::InstallStep(); }

void LumekoInputModule::Start() {
  // One slot per finger, all without a list. The lower bound matters because a negative maxFinger
  // would become a huge size in the cast; -1 gives no slots.
  _events.assign(static_cast<std::size_t>(std::max(0, maxFinger)), std::nullopt);
  if (!subscribed_) {
    // The delegate is kept in a field so that OnDestroy can remove the same one. It captures this,
    // so it must not stay registered after the module is destroyed.
    exitHandler_ = Engine::Delegate<void()>([this] { OnExitTransitionStart(); });
    Framework::App::SceneManager::onExitTransitionStart.Add(exitHandler_);
    subscribed_ = true;
  }
}

void LumekoInputModule::OnDestroy() {
  if (subscribed_) Framework::App::SceneManager::onExitTransitionStart.Remove(exitHandler_);
  subscribed_ = false;
}

// Null means the finger has no slot at all; a slot without a value means the finger has no open
// list. Callers check for both.
std::optional<LumekoInputModule::List>* LumekoInputModule::Slot(int fingerId) {
  if (fingerId < 0 || fingerId >= static_cast<int>(_events.size())) return nullptr;
  return &_events[static_cast<std::size_t>(fingerId)];
}
const std::optional<LumekoInputModule::List>* LumekoInputModule::Slot(int fingerId) const {
  if (fingerId < 0 || fingerId >= static_cast<int>(_events.size())) return nullptr;
  return &_events[static_cast<std::size_t>(fingerId)];
}

bool LumekoInputModule::HasOpenList(int fingerId) const {
  auto* s = Slot(fingerId);
  return s && s->has_value();
}

// Receivers that were destroyed are left out, so the result can be empty while HasOpenList is
// still true.
std::vector<TouchEvent*> LumekoInputModule::OpenList(int fingerId) const {
  std::vector<TouchEvent*> out;
  if (auto* s = Slot(fingerId); s && *s)
    for (auto& h : **s)
      if (TouchEvent* t = h.Get()) out.push_back(t);
  return out;
}

bool LumekoInputModule::UseFakeInput() const { return !Input::touchSupported(); }

std::string LumekoInputModule::DebugText() const {
  std::string out = UseFakeInput() ? "Input: Faked" : "Input: Touch";
  auto describe = [](int id, const Engine::EventSystems::PointerEventData& d) {
    Engine::GameObject* press = d.pointerPress.Get();
    return std::to_string(id) + ": position (" + std::to_string(d.position.x) + ", " + std::to_string(d.position.y) +
           ") delta (" + std::to_string(d.delta.x) + ", " + std::to_string(d.delta.y) + ") press " +
           (press ? press->name() : "none");
  };
  if (UseFakeInput()) {
    if (auto* d = GetLastPointerEventData(0)) out += "\n" + describe(0, *d);
  } else {
    for (const auto& [id, d] : pointerData()) out += "\n" + describe(id, *d);
  }
  return out;
}

void LumekoInputModule::UpdateModule() {
  auto* system = eventSystem();
  // With the focus lost, the release may never be reported, so open touches are ended now. In
  // mouse mode they end at the previous frame's position, as the new one is read below.
  if (_isTouch && system && !system->isFocused()) {
    EventTouchAllCanceled();
    _isTouch = false;
  }
  // FakeTouches compares the two positions to detect movement, so this has to run once before each
  // Process.
  m_LastMousePosition = m_MousePosition;
  Engine::Vector3 m = Input::mousePosition();
  m_MousePosition = {m.x, m.y};
}

void LumekoInputModule::Process() {
  if (touchLock) return;
  // Makes the slots when there are none yet, for instance when Process runs before Start. A table
  // already in use is left alone, since assign would drop its open lists.
  if (_events.size() != static_cast<std::size_t>(std::max(0, maxFinger)) && _events.empty())
    _events.assign(static_cast<std::size_t>(std::max(0, maxFinger)), std::nullopt);
  // The catch empties _touchTemp because ProcessTouchEvents does so only at its end; ids left over
  // would make a vanished finger look present in the next frame.
  try {
    if (UseFakeInput()) FakeTouches();
    else ProcessTouchEvents();
  } catch (const std::exception& e) {
    // A handler's error ends this step; the state stays as it was, the next frame goes on.
    _touchTemp.clear();
    Engine::Debug::LogException(e);
  }
}

// Plays finger 0 with the left mouse button. A frame gives a began, a moved or an ended; only a
// press while a list is still open gives an ended and then a began.
void LumekoInputModule::FakeTouches() {
  bool held = Input::GetMouseButton(0);
  if (!held) {
    // The open list is checked too, so a touch also ends when the frame of the release itself was
    // missed.
    if (Input::GetMouseButtonUp(0) || HasOpenList(0)) EventTouchEnded(m_MousePosition, 0);
    return;
  }
  if (Input::GetMouseButtonDown(0)) {
    if (HasOpenList(0)) EventTouchEnded(m_MousePosition, 0);
    EventTouchBegan(m_MousePosition, 0);
    return;
  }
  if ((m_MousePosition - m_LastMousePosition).sqrMagnitude() > 0) EventTouchMoved(m_MousePosition, 0);
}

// Works in two passes: the first handles the touches the platform reports, the second ends those
// it no longer reports.
void LumekoInputModule::ProcessTouchEvents() {
  for (int i = 0; i < Input::touchCount(); ++i) {
    Engine::Touch t = Input::GetTouch(i);
    if (t.type == Engine::TouchType::Indirect) continue;
    if (t.fingerId >= maxFinger) break;
    if (t.fingerId < 0) continue;
    // Noted for every phase, so the second pass leaves alone each finger handled here.
    _touchTemp.push_back(t.fingerId);
    // Keeps the last known position, needed when the finger vanishes or its touch is ended from
    // outside this loop.
    _touches[t.fingerId] = t;
    switch (t.phase) {
      case Engine::TouchPhase::Moved: EventTouchMoved(t.position, t.fingerId); break;
      case Engine::TouchPhase::Began:
        if (HasOpenList(t.fingerId)) EventTouchEnded(t.position, t.fingerId);
        EventTouchBegan(t.position, t.fingerId);
        break;
      case Engine::TouchPhase::Ended:
      case Engine::TouchPhase::Canceled: EventTouchEnded(t.position, t.fingerId); break;
      case Engine::TouchPhase::Stationary: break;
    }
  }
  // With maxFinger 2 and finger 1 last stored at (10, 20) but absent from this frame's touches,
  // its receivers get their ended at (10, 20).
  for (int id = 0; id < maxFinger; ++id) {
    if (std::find(_touchTemp.begin(), _touchTemp.end(), id) != _touchTemp.end()) continue;
    auto it = _touches.find(id);
    if (it != _touches.end()) EventTouchEnded(it->second.position, id);
  }
  _touchTemp.clear();
}

// Casts a ray at the position and offers the touch to the receivers in hit order. With hits A, B
// and C, all awake and only B swallowing, A and B get began and C gets nothing.
void LumekoInputModule::EventTouchBegan(Vector2 position, int fingerId) {
  _isTouch = true;
  auto* system = eventSystem();
  auto* slot = Slot(fingerId);
  Engine::EventSystems::PointerEventData& data = *GetPointerData(fingerId, true);
  data.Reset();
  data.delta = {};
  data.position = position;
  m_RaycastResultCache.clear();
  if (system) system->RaycastAll(data, m_RaycastResultCache);
  // The walk uses its own copy, as a handler may set off another ray cast that refills the shared
  // cache.
  auto hits = m_RaycastResultCache;
  m_RaycastResultCache.clear();
  List list;
  for (const auto& hit : hits) {
    // An earlier handler may have destroyed the object, so the handle is read again for each hit.
    Engine::GameObject* go = hit.gameObject.Get();
    if (!go) continue;
    TouchEvent* receiver = go->GetComponent<TouchEvent>();
    // Only a receiver on the hit object itself counts. A sleeping one is passed over and does not
    // block those behind it, even if it swallows.
    if (!receiver || receiver->isSleep) continue;
    Engine::Handle<TouchEvent> h(receiver);
    if (std::find(list.begin(), list.end(), h) != list.end()) continue;
    receiver->OnTouchBegan(position, fingerId);
    list.push_back(h);
    // The handle is read again because the handler may have destroyed its own receiver; that ends
    // the walk just as swallowing does.
    if (TouchEvent* still = h.Get(); !still || still->isSwallowTouch) break;
  }
  // The list is stored only after the walk, when it is complete. Without takers the slot is not
  // touched, and both callers in this class have closed any earlier list by then.
  if (!list.empty() && slot) *slot = std::move(list);
}

void LumekoInputModule::EventTouchMoved(Vector2 position, int fingerId) {
  auto* slot = Slot(fingerId);
  if (!slot || !*slot) return;
  List snapshot = **slot;
  for (auto& h : snapshot) {
    TouchEvent* t = h.Get();
    // Checked before each call, since a handler can close the list or shorten it: if A's handler
    // force-ends B, B gets no moved call after that.
    if (!t || !*slot || std::find((*slot)->begin(), (*slot)->end(), h) == (*slot)->end()) continue;
    t->OnTouchMoved(position, fingerId);
  }
}

// Closes the finger's list and tells its receivers. The position comes by value because callers
// read it from the _touches entry that is erased here.
void LumekoInputModule::EventTouchEnded(Vector2 position, int fingerId) {
  _isTouch = false;
  auto* slot = Slot(fingerId);
  if (!slot || !*slot) return;
  // The list is taken out of the slot before any handler runs, so a handler that ends the same
  // finger again finds nothing and no receiver is told twice.
  List detached = std::move(**slot);
  slot->reset();
  _touches.erase(fingerId);
  for (auto& h : detached)
    if (TouchEvent* t = h.Get()) t->OnTouchEnded(position, fingerId);
}

void LumekoInputModule::EventTouchAllCanceled() {
  for (int id = static_cast<int>(_events.size()) - 1; id >= 0; --id) {
    if (!HasOpenList(id)) continue;
    if (UseFakeInput()) {
      EventTouchEnded(m_MousePosition, id);
    } else if (auto it = _touches.find(id); it != _touches.end()) {
      EventTouchEnded(it->second.position, id);
    }
  }
  // Also forgets stored touches of fingers that had no open list.
  ClearTouchEvent();
}

// Drops the lists without any ended call, so EventTouchAllCanceled runs it only after ending the
// open touches.
void LumekoInputModule::ClearTouchEvent() {
  for (auto& s : _events) s.reset();
  _touches.clear();
}

void LumekoInputModule::DeactivateModule() {
  PointerInputModule::DeactivateModule();
  EventTouchAllCanceled();
  ClearPointerData();
}

void LumekoInputModule::OnExitTransitionStart() {
  // Locked before the touches are ended, so no later Process call, not even one made from an ended
  // handler, can open a new one.
  touchLock = true;
  DeactivateModule();
}

// Ends the touch for one receiver while the others in the list keep it. The position is the
// mouse's in mouse mode, otherwise the finger's last stored one, or zero when none is stored.
void LumekoInputModule::ForceEndTouch(TouchEvent* touchEvent, int fingerId) {
  auto* slot = Slot(fingerId);
  if (!slot || !*slot || !touchEvent) return;
  Vector2 position = m_MousePosition;
  if (!UseFakeInput()) {
    auto it = _touches.find(fingerId);
    position = it != _touches.end() ? it->second.position : Vector2{};
  }
  touchEvent->OnTouchEnded(position, fingerId);
  // The handler just called may have closed the list itself.
  if (!*slot) return;
  Engine::Handle<TouchEvent> h(touchEvent);
  std::erase(**slot, h);
  // An empty list must not stay open, or HasOpenList would report a touch that nobody holds.
  if ((*slot)->empty()) slot->reset();
}

}  // namespace Lumeko::Modules::Touch
