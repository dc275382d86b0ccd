// Colours drops between Foam and Liquid by the curve of each particle's weight.
#pragma once

#include "GameEngine/Modules/External/Aqualoom2D/ParticleDrawingScripts/AQDrawParticleSystem.h"
#include "Platform/Core/AnimationCurve.h"
#include "Platform/Core/Color.h"

class FoamWeightDrawer final : public AQDrawParticleSystem {
 public:
  Engine::Color Foam{};
  Engine::Color Liquid{};
  Engine::AnimationCurve curve;
  using AQDrawParticleSystem::UpdateParticles;
  void UpdateParticles(const Records& particles) override;
  Engine::Color ColorOf(const AQParticle& p) const;
};
LUMEKO_REFLECTABLE(FoamWeightDrawer);
