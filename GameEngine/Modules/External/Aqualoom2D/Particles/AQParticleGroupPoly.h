// A particle group filling a regular polygon or the stored outline, decomposed when needed.
#pragma once

#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticleGroup.h"

class AQParticleGroupPoly final : public AQParticleGroup {
 public:
  int NumberOfSides = 5;
  float radius = 0.25f;
  int LastNumberOfSides = 5;
  float LastRadius = 0.25f;
  LfHandle GetShape() override;

 protected:
  bool TakesDefinedPoints() const override { return true; }
};
LUMEKO_REFLECTABLE(AQParticleGroupPoly);
