// A rope joint: the bodies may not part beyond MaximumLenght.
#pragma once

#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJoint.h"
#include "Platform/Core/Vector2.h"
#include "Platform/Core/Vector3.h"

class AQJointRope final : public AQJoint {
 public:
  Engine::Vector2 BodyAAnchorOffset{0, 0};
  Engine::Vector2 BodyBAnchorOffset{0, 0};
  float MaximumLenght = 2;

  void Initialise2(LfHandle world) override;
};
LUMEKO_REFLECTABLE(AQJointRope);
