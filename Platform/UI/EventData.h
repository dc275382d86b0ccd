// The data the UI event system hands to handlers: base, pointer and axis event data, ray-cast hits.
#pragma once

#include <vector>

#include "Platform/Core/GameObject.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/Vector2.h"
#include "Platform/Core/Vector3.h"

namespace Engine::EventSystems {

// Plain records that travel from ray casting through the input modules to the handlers. A
// raycaster fills RaycastResult, the event system sorts the results, and the input module keeps
// the best one in a PointerEventData that lives across steps. Selection and navigation events use
// short-lived base or axis data.
class EventSystem;
class BaseRaycaster;

class BaseEventData {
 public:
  explicit BaseEventData(EventSystem* system) : eventSystem_(system) {}
  virtual ~BaseEventData() = default;
  EventSystem* eventSystem() const { return eventSystem_; }
  bool used() const { return used_; }
  void Use() { used_ = true; }
  // Clears nothing but the flag, also when called on pointer or axis data.
  void Reset() { used_ = false; }
  GameObject* selectedObject() const;

 private:
  // Not owned.
  EventSystem* eventSystem_;
  bool used_ = false;
};

struct RaycastResult {
  Handle<GameObject> gameObject;
  // Not owned; sorting asks it for its camera and priorities.
  BaseRaycaster* module = nullptr;
  float distance = 0;
  int depth = 0;
  int sortingLayer = 0;  // id (SortingLayer.h)
  int sortingOrder = 0;
  int index = 0;  // place in the unsorted list
  Vector3 worldPosition{};
  Vector2 screenPosition{};
  // False for a default result and once the handle no longer yields an object.
  bool isValid() const { return gameObject.Get() != nullptr; }
};

enum class InputButton { Left = 0, Right = 1, Middle = 2 };

class PointerEventData : public BaseEventData {
 public:
  using BaseEventData::BaseEventData;
  int pointerId = -1;
  Vector2 position{};
  Vector2 delta{};
  Vector2 pressPosition{};
  Vector2 scrollDelta{};
  InputButton button = InputButton::Left;
  int clickCount = 0;
  float clickTime = 0;
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  Handle<GameObject> pointerEnter;
  Handle<GameObject> pointerPress;
  // The object actually hit, whereas pointerPress is the one that took the press, possibly an
  // ancestor.
  Handle<GameObject> rawPointerPress;
  Handle<GameObject> pointerDrag;
  Handle<GameObject> lastPress;
  // Entered objects, added from the innermost outwards.
  std::vector<Handle<GameObject>> hovered;
};

enum class MoveDirection { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };

class AxisEventData : public BaseEventData {
 public:
  using BaseEventData::BaseEventData;
  Vector2 moveVector{};
  MoveDirection moveDir = MoveDirection::None;
};

}  // namespace Engine::EventSystems
