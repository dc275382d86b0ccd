// Drives a mouse joint's target to its own position on every fixed step.
#pragma once

#include "Platform/Core/Handle.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Reflection/TypeBuilder.h"

class AQJointMouse;

class MouseJointTarget final : public Engine::ScriptBehaviour {
 public:
  Engine::Handle<AQJointMouse> mousejoint;

 protected:
  void FixedUpdate() override;
};
LUMEKO_REFLECTABLE(MouseJointTarget);
