// A prismatic joint along Translation, turned by the joint object's rotation at each Initialise.
#pragma once

#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJoint.h"
#include "Platform/Core/Vector2.h"
#include "Platform/Core/Vector3.h"

class AQJointPrismatic final : public AQJoint {
 public:
  bool HasMotor = false;
  float MaxMotorForce = 500;
  float MotorSpeed = 1.5f;
  bool HasLimits = false;
  float LowerLimit = -1;
  float UpperLimit = 1;
  Engine::Vector2 Translation{2, 2};
  Engine::Vector2 Back{0, 0};
  Engine::Vector2 Forward{0, 0};
  Engine::Vector3 BodyAStartPos{};

  void Initialise2(LfHandle world) override;
};
LUMEKO_REFLECTABLE(AQJointPrismatic);
