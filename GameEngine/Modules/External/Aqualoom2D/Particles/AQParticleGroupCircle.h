// A particle group filling a circle of Radius at the object's position.
#pragma once

#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticleGroup.h"

class AQParticleGroupCircle final : public AQParticleGroup {
 public:
  float Radius = 0.25f;
  LfHandle GetShape() override;
};
LUMEKO_REFLECTABLE(AQParticleGroupCircle);
