// A friction joint: resists relative motion up to a force and a torque.
#pragma once

#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJoint.h"
#include "Platform/Core/Vector2.h"
#include "Platform/Core/Vector3.h"

class AQJointFriction final : public AQJoint {
 public:
  float MaximumForce = 10;
  float MaximumTorque = 10;

  void Initialise2(LfHandle world) override;
};
LUMEKO_REFLECTABLE(AQJointFriction);
