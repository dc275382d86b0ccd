// The toggles of one choice: at most one is on; with `allowSwitchOff` false one is always on once the
// group has toggles (the first registered is turned on when none is).
#pragma once

#include <vector>

#include "Platform/Core/Handle.h"
#include "Platform/Core/ScriptBehaviour.h"

namespace Engine::UI {

class Toggle;

class ToggleGroup : public ScriptBehaviour {
 public:
  bool allowSwitchOff = false;

  bool AnyTogglesOn() const;
  // The toggles that are on, in the order they joined.
  std::vector<Toggle*> ActiveToggles() const;
  Toggle* GetFirstActiveToggle() const;
  // Every toggle off (raising their events when `sendCallback`), whatever allowSwitchOff says.
  void SetAllTogglesOff(bool sendCallback = true);
  // Turns the others off: `toggle` was turned on.
  void NotifyToggleOn(Toggle& toggle, bool sendCallback = true);
  void RegisterToggle(Toggle& toggle);
  void UnregisterToggle(Toggle& toggle);
  // Keeps at most one on, and one when switching off is not allowed.
  void EnsureValidState();

 protected:
  void Start() override { EnsureValidState(); }
  void OnEnable() override { EnsureValidState(); }
  bool CopyTo(GameObject& target, const CopyMap& map) const override;

 private:
  std::vector<Handle<Toggle>> toggles_;
  std::vector<Toggle*> Live() const;
};

}  // namespace Engine::UI
