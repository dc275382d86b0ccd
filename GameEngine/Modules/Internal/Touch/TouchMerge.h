// Unites the 2D colliders of its object and its active descendants into one box on the object when it
// starts (the object's own box kept and resized when it has one), so one receiver covers them all. The
// box is measured in world units: right for an object without rotation at unit scale. With no 2D
// collider at all it warns and changes nothing.
#pragma once

#include "Platform/Core/ScriptBehaviour.h"

namespace Lumeko::Modules::Touch {

class TouchMerge : public Engine::ScriptBehaviour {
 protected:
  void Start() override;
};

}  // namespace Lumeko::Modules::Touch
