// A particle group filling a box of Size (or the stored outline), in world coordinates.
#pragma once

#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticleGroup.h"

class AQParticleGroupBox final : public AQParticleGroup {
 public:
  Engine::Vector2 Size{0.5f, 0.5f};
  float Rotation = 0;
  float LastRotation = 0;
  Engine::Vector2 LastSize{0, 0};
  LfHandle GetShape() override;
};
LUMEKO_REFLECTABLE(AQParticleGroupBox);
