// The scene's UI event system: ray casts under the pointer, the pointer input module and selection.
//
// Each frame (its Update) it reads Input: hover enter/exit, press (potential drag, down), drag (begin,
// drag), release (up, click on the pressed object, drop, end drag), scroll; then update-selected on the
// selected object. Hits are ordered topmost first: higher raycaster priority (overlay canvases by
// sorting order, then 2D colliders), then higher depth (later in the hierarchy draws on top).
#pragma once

#include <memory>
#include <vector>

#include "Platform/Core/Handle.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/UI/EventData.h"

namespace Engine::EventSystems {

class BaseRaycaster : public Behaviour {
 public:
  virtual void Raycast(const PointerEventData& data, std::vector<RaycastResult>& out) = 0;
  // Higher is cast in front.
  virtual int sortOrderPriority() const { return 0; }
};

// Hits the raycast-target graphics under a root canvas that contain the point.
class GraphicRaycaster : public BaseRaycaster {
 public:
  void Raycast(const PointerEventData& data, std::vector<RaycastResult>& out) override;
  int sortOrderPriority() const override;
};

// Hits the 2D colliders of the scene that contain the point (world x/y = screen pixels).
class Physics2DRaycaster : public BaseRaycaster {
 public:
  void Raycast(const PointerEventData& data, std::vector<RaycastResult>& out) override;
  int sortOrderPriority() const override { return -1000000; }
};

class EventSystem : public ScriptBehaviour {
 public:
  // The enabled event system of the scene (the last enabled one), or nullptr.
  static EventSystem* current();

  // Every hit of every enabled raycaster, topmost first.
  void RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& out);
  GameObject* currentSelectedGameObject() const { return selected_.Get(); }
  void SetSelectedGameObject(GameObject* go);
  bool IsPointerOverGameObject() const;
  float dragThreshold = 10;

  // Navigation input for the selected object.
  void SendMove(MoveDirection dir);
  void SendSubmit();
  void SendCancel();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void ProcessPointer();
  Handle<GameObject> selected_;
  std::unique_ptr<PointerEventData> pointer_;
  bool wasPressed_ = false;
};

}  // namespace Engine::EventSystems
