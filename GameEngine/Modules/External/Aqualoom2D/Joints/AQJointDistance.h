// A distance joint: rigid at frequency 0, a spring otherwise; its length is the distance between the objects.
#pragma once

#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJoint.h"
#include "Platform/Core/Vector2.h"
#include "Platform/Core/Vector3.h"

class AQJointDistance final : public AQJoint {
 public:
  float Dampingratio = 1;
  float FrequencyInHertz = 4;
  Engine::Vector2 BodyAAnchorOffset{0, 0};
  Engine::Vector2 BodyBAnchorOffset{0, 0};

  void Initialise2(LfHandle world) override;
};
LUMEKO_REFLECTABLE(AQJointDistance);
