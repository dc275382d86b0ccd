// A mouse joint pulling body B towards a target that SetTarget moves.
#pragma once

#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJoint.h"
#include "Platform/Core/Vector2.h"
#include "Platform/Core/Vector3.h"

class AQJointMouse final : public AQJoint {
 public:
  float MaximumForce = 10000;
  float DampingRatio = 0.6f;
  float Frequency = 4;
  float Accuracy = 0.1f;
  // Sends the target when it is farther than Accuracy from this object's position.
  void SetTarget(Engine::Vector3 target);

  void Initialise2(LfHandle world) override;
};
LUMEKO_REFLECTABLE(AQJointMouse);
