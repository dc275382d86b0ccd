// Input modules of the UI event system: the base every module derives from, the pointer module that
// keeps pointer event data by id and a reusable list of ray-cast results, and the standalone module
// (mouse pointer: hover, press, click, drag, drop, scroll), which the event system uses when its object
// carries no module of its own.
//
// The event system steps after the fixed steps: UpdateModule on every enabled module, then Process on
// the active one (the first supported module that wants to be active; DeactivateModule and
// ActivateModule mark a change).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/UI/EventData.h"

namespace Engine::EventSystems {

class EventSystem;

class BaseInputModule : public ScriptBehaviour {
 public:
  virtual void UpdateModule() {}
  virtual void Process() = 0;
  virtual bool IsModuleSupported() const { return true; }
  virtual bool ShouldActivateModule() const { return isActiveAndEnabled(); }
  virtual void ActivateModule() {}
  virtual void DeactivateModule() {}
  virtual bool IsPointerOverGameObject(int /*pointerId*/) const { return false; }
  // One line per fact, for debug overlays.
  virtual std::string DebugText() const { return "Input module"; }

  EventSystem* eventSystem() const;
};

class PointerInputModule : public BaseInputModule {
 public:
  static constexpr int kMouseLeftId = -1;
  // The pointer data of `id`, made on first use when `create` (`created` tells whether it was).
  PointerEventData* GetPointerData(int id, bool create, bool* created = nullptr);
  PointerEventData* GetLastPointerEventData(int id) const;
  void RemovePointerData(int id) { pointerData_.erase(id); }
  void ClearPointerData() { pointerData_.clear(); }
  const std::map<int, std::unique_ptr<PointerEventData>>& pointerData() const { return pointerData_; }
  bool IsPointerOverGameObject(int pointerId) const override;
  std::string DebugText() const override;

 protected:
  std::vector<RaycastResult> m_RaycastResultCache;

 private:
  std::map<int, std::unique_ptr<PointerEventData>> pointerData_;
};

// The mouse as the one pointer (id -1).
class StandaloneInputModule : public PointerInputModule {
 public:
  void Process() override;
  void DeactivateModule() override;

 private:
  bool wasPressed_ = false;
};

}  // namespace Engine::EventSystems
