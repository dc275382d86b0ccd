// A component that can be enabled and disabled.
//
// OnEnable runs each time the component becomes enabled while its object is active in the hierarchy
// (right after Awake the first time); OnDisable each time that stops being true, including just before
// OnDestroy. Both are guarded like every engine callback.
#pragma once

#include "Platform/Core/Component.h"

namespace Engine {

class Behaviour : public Component {
 public:
  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  // Enabled, and its object active in the hierarchy (OnEnable delivered and OnDisable not yet).
  bool isActiveAndEnabled() const { return enableDelivered_; }

 protected:
  Behaviour() = default;
  virtual void OnEnable() {}
  virtual void OnDisable() {}

 private:
  friend class World;
  bool enabled_ = true;
  bool enableDelivered_ = false;
};

}  // namespace Engine
