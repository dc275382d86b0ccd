// A pulley joint over two ground points beside the joint object.
#pragma once

#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJoint.h"
#include "Platform/Core/Vector2.h"
#include "Platform/Core/Vector3.h"

class AQJointPulley final : public AQJoint {
 public:
  float ratio = 1;
  Engine::Vector2 BodyAGroundOffset{-1, 0};
  Engine::Vector2 BodyBGroundOffset{1, 0};
  Engine::Vector2 BodyAAnchorOffset{0, 0};
  Engine::Vector2 BodyBAnchorOffset{0, 0};

  void Initialise2(LfHandle world) override;
};
LUMEKO_REFLECTABLE(AQJointPulley);
