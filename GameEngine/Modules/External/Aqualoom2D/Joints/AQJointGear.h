// A gear joint coupling two revolute or prismatic joints, which must exist first.
#pragma once

#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJoint.h"
#include "Platform/Core/Vector2.h"
#include "Platform/Core/Vector3.h"

class AQJointGear final : public AQJoint {
 public:
  Engine::Handle<AQJoint> JointA;
  Engine::Handle<AQJoint> JointB;
  float Ratio = 1;

  void Initialise2(LfHandle world) override;
};
LUMEKO_REFLECTABLE(AQJointGear);
