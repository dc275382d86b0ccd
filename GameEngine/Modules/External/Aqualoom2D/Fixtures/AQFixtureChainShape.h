// An edge or chain fixture: two points make one edge; more make separate edges that close the loop
// (IsEdge) or one chain, open or looped.
#pragma once

#include "GameEngine/Modules/External/Aqualoom2D/Fixtures/AQFixture.h"

class AQFixtureChainShape final : public AQFixture {
 public:
  float Rotation = 0;
  bool IsLoop = false;
  bool IsEdge = true;
  Engine::Vector2 LastOffset{0, 0};
  float LastRotation = 0;

  LfHandle GetShape() override;
  void Initialise(AQBody& bod) override;

 protected:
  bool TakesDefinedPoints() const override { return true; }
};
LUMEKO_REFLECTABLE(AQFixtureChainShape);
