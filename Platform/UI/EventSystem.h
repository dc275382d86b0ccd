// The scene's UI event system: ray casts under pointers, its input modules and selection.
//
// It steps once per frame after the fixed steps (PlayerLoop::Step::EventSystem), while it is the current
// one: UpdateModule on every enabled module of its object, then Process on the active one; with no
// module on its object it adds a StandaloneInputModule. Hits come topmost first: overlay canvases by
// sorting order, then by event camera depth, then sorting layer, order in layer, depth in the canvas
// (later in the hierarchy draws on top) and distance (nearer first).
#pragma once

#include <memory>
#include <vector>

#include "Platform/Core/Handle.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/UI/BaseInputModule.h"
#include "Platform/UI/EventData.h"

namespace Engine {
class Camera;
}

namespace Engine::EventSystems {

class BaseRaycaster : public Behaviour {
 public:
  virtual void Raycast(const PointerEventData& data, std::vector<RaycastResult>& out) = 0;
  // The camera whose view the rays go through (null: screen pixels).
  virtual Camera* eventCamera() const { return nullptr; }
  // Higher is cast in front.
  virtual int sortOrderPriority() const { return -2147483647 - 1; }
  virtual int renderOrderPriority() const { return -2147483647 - 1; }
};

// Hits the raycast-target graphics under its canvas that contain the point, through the canvas's event
// camera (screen pixels for an overlay canvas).
class GraphicRaycaster : public BaseRaycaster {
 public:
  void Raycast(const PointerEventData& data, std::vector<RaycastResult>& out) override;
  Camera* eventCamera() const override;
  int sortOrderPriority() const override;
  int renderOrderPriority() const override;

 protected:
  bool CopyTo(GameObject& target, const CopyMap& map) const override;
};

// Hits the 2D colliders that contain the point seen through its camera (the camera on its object, else
// the main camera); no camera, no hits.
class Physics2DRaycaster : public BaseRaycaster {
 public:
  void Raycast(const PointerEventData& data, std::vector<RaycastResult>& out) override;
  Camera* eventCamera() const override;
  int eventMask = -1;
};

class EventSystem : public ScriptBehaviour {
 public:
  // The enabled event system of the scene (the last enabled one), or nullptr.
  static EventSystem* current();

  // Every hit of every enabled raycaster, topmost first.
  void RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& out);
  GameObject* currentSelectedGameObject() const { return selected_.Get(); }
  void SetSelectedGameObject(GameObject* go);
  // Over a UI element: the pointer of `pointerId` (the mouse without one), as the active module saw it.
  bool IsPointerOverGameObject(int pointerId = PointerInputModule::kMouseLeftId) const;
  BaseInputModule* currentInputModule() const { return current_.Get(); }
  // Whether the application has the focus.
  bool isFocused() const;
  float dragThreshold = 10;
  bool sendNavigationEvents = true;

  // Navigation input for the selected object.
  void SendMove(MoveDirection dir);
  void SendSubmit();
  void SendCancel();

  // One step: modules update, the active one processes (the frame loop calls it on the current system).
  void Step();
  static void StepCurrent();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ChangeEventModule(BaseInputModule* module);
  Handle<GameObject> selected_;
  Handle<BaseInputModule> current_;
};

}  // namespace Engine::EventSystems
