// A revolute joint at the joint object's position, with an optional motor and limits in degrees.
#pragma once

#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJoint.h"
#include "Platform/Core/Vector2.h"
#include "Platform/Core/Vector3.h"

class AQJointRevolute final : public AQJoint {
 public:
  bool HasMotor = false;
  float MaxMotorTorque = 500;
  float MotorSpeed = 1.5f;
  bool HasLimits = false;
  float LowerLimit = -30;
  float UpperLimit = 210;

  void Initialise2(LfHandle world) override;
};
LUMEKO_REFLECTABLE(AQJointRevolute);
