// Colours drops from Low through Mid to High by the curve of each particle's weight.
#pragma once

#include "GameEngine/Modules/External/Aqualoom2D/ParticleDrawingScripts/AQDrawParticleSystem.h"
#include "Platform/Core/AnimationCurve.h"
#include "Platform/Core/Color.h"

class ThreeColorFoamWeightDrawer final : public AQDrawParticleSystem {
 public:
  Engine::Color High{};
  Engine::Color Mid{};
  Engine::Color Low{};
  Engine::AnimationCurve curve;
  float divisor = 5;
  float threshold = 0.8f;
  using AQDrawParticleSystem::UpdateParticles;
  void UpdateParticles(const Records& particles) override;
  Engine::Color ColorOf(const AQParticle& p) const;
};
LUMEKO_REFLECTABLE(ThreeColorFoamWeightDrawer);
