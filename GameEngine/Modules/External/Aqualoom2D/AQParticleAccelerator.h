// Pushes the particles inside its fixture's shape towards the target.
#pragma once

#include "GameEngine/Modules/External/Aqualoom2D/AQAimer.h"
#include "Platform/NativePhysics/LiquidFunApi.h"

class AQManager;

class AQParticleAccelerator final : public AQAimer {
 public:
  int ParticleSystemImIn = 0;
  LfHandle shape = 0;
  Engine::Handle<AQManager> aqman;
  float Strenght = 3;

 protected:
  void Start() override;
  void FixedUpdate() override;
};
LUMEKO_REFLECTABLE(AQParticleAccelerator);
