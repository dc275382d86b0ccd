// A circle fixture centred at Offset; its radius scales with the smaller of the object's world scales.
#pragma once

#include "GameEngine/Modules/External/Aqualoom2D/Fixtures/AQFixture.h"

class AQFixtureCircle : public AQFixture {
 public:
  float Radius = 0.25f;
  Engine::Vector3 PointCopy{};
  float AdjustedRadius = 0;

  LfHandle GetShape() override;
};
LUMEKO_REFLECTABLE(AQFixtureCircle);
