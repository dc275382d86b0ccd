// The pointer input module of sub-app scenes: each finger's touch (or the mouse as finger 0 where the
// platform has no touch support) becomes began, moved and ended calls on the TouchEvent receivers a ray
// cast finds on the objects under it when it goes down; no standard pointer events are sent.
//
// Invariants: a finger's open list holds the receivers that took its began, in hit order; it closes on
// ended or canceled, when the finger vanishes from the platform's touches, on a new began, on
// EventTouchAllCanceled, or when forced ends remove its last receiver. Walks over an open list use a
// snapshot and skip receivers gone or removed meanwhile. The module locks for good when the scene's exit
// transition starts (after ending every open touch once). A handler's error ends that dispatch and the
// process step, logged; the next frame goes on. Only fingers 0 to maxFinger - 1 count: the pass over
// the platform's touches stops at the first finger at or above it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Core/Handle.h"
#include "Platform/Input/Touch.h"
#include "Platform/Core/Event.h"
#include "Platform/UI/BaseInputModule.h"

namespace Lumeko::Modules::Touch {

class TouchEvent;

class LumekoInputModule : public Engine::EventSystems::PointerInputModule {
 public:
  int maxFinger = 1;
  bool touchLock = false;
  Engine::Vector2 m_LastMousePosition{};
  Engine::Vector2 m_MousePosition{};

  std::string DebugText() const override;
  void Process() override;
  void DeactivateModule() override;
  void UpdateModule() override;
  virtual void EventTouchBegan(Engine::Vector2 position, int fingerId);
  void EventTouchMoved(Engine::Vector2 position, int fingerId);
  void EventTouchEnded(Engine::Vector2 position, int fingerId);
  void EventTouchCanceled(Engine::Vector2 position, int fingerId) { EventTouchEnded(position, fingerId); }
  void EventTouchAllCanceled();
  void ClearTouchEvent();
  void ForceEndTouch(TouchEvent* touchEvent, int fingerId);
  bool UseFakeInput() const;
  void OnExitTransitionStart();

  // The receivers of the finger's open list (empty when it has none), for tests and tools.
  std::vector<TouchEvent*> OpenList(int fingerId) const;
  bool HasOpenList(int fingerId) const;
  bool isTouch() const { return _isTouch; }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  using List = std::vector<Engine::Handle<TouchEvent>>;
  void FakeTouches();
  void ProcessTouchEvents();
  std::optional<List>* Slot(int fingerId);
  const std::optional<List>* Slot(int fingerId) const;
  // Snapshot walk: `deliver` on each receiver still alive and still in the finger's list (or in the
  // detached list, for ended).
  bool _isTouch = false;
  std::vector<std::optional<List>> _events;
  std::map<int, Engine::Touch> _touches;
  std::vector<int> _touchTemp;
  Engine::Delegate<void()> exitHandler_;
  bool subscribed_ = false;
};

}  // namespace Lumeko::Modules::Touch
