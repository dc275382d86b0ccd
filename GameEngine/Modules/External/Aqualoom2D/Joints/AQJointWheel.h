// A wheel joint along Axis with a spring and an optional motor.
#pragma once

#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJoint.h"
#include "Platform/Core/Vector2.h"
#include "Platform/Core/Vector3.h"

class AQJointWheel final : public AQJoint {
 public:
  float SpringDampingRatio = 0.6f;
  float SpringFrequency = 4;
  Engine::Vector2 Axis{0, 1};
  bool HasMotor = false;
  float MaxMotorTorque = 500;
  float MotorSpeed = 1.5f;

  void Initialise2(LfHandle world) override;
};
LUMEKO_REFLECTABLE(AQJointWheel);
