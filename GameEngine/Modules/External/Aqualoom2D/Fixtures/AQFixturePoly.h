// A polygon fixture: a regular polygon or a free outline, decomposed into convex pieces when needed.
#pragma once

#include "GameEngine/Modules/External/Aqualoom2D/Fixtures/AQFixture.h"

class AQFixturePoly final : public AQFixture {
 public:
  float Rotation = 0;
  int NumberOfSides = 5;
  float radius = 0.25f;
  Engine::Vector2 LastOffset{0, 0};
  float LastRotation = 0;
  int LastNumberOfSides = 5;
  float LastRadius = 0.25f;

  LfHandle GetShape() override;

 protected:
  bool TakesDefinedPoints() const override { return true; }
};
LUMEKO_REFLECTABLE(AQFixturePoly);
