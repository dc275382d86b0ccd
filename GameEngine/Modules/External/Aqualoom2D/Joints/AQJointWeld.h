// A weld joint at the joint object's position.
#pragma once

#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJoint.h"
#include "Platform/Core/Vector2.h"
#include "Platform/Core/Vector3.h"

class AQJointWeld final : public AQJoint {
 public:
  void Initialise2(LfHandle world) override;
};
LUMEKO_REFLECTABLE(AQJointWeld);
