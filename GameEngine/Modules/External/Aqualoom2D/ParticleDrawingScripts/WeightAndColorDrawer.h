// Darkens or lightens each particle's own colour by the curve of its weight.
#pragma once

#include "GameEngine/Modules/External/Aqualoom2D/ParticleDrawingScripts/AQDrawParticleSystem.h"
#include "Platform/Core/AnimationCurve.h"
#include "Platform/Core/Color.h"

class WeightAndColorDrawer final : public AQDrawParticleSystem {
 public:
  Engine::Color AddColor{1, 1, 1, 1};
  Engine::Color SubtractColor{0, 0, 0, 1};
  Engine::AnimationCurve curve;
  float divisor = 5;
  float threshold = 0.8f;
  using AQDrawParticleSystem::UpdateParticles;
  void UpdateParticles(const Records& particles) override;
  Engine::Color ColorOf(const AQParticle& p) const;
};
LUMEKO_REFLECTABLE(WeightAndColorDrawer);
