// Spawns single particles or whole particle groups towards the target; joined groups keep growing one
// group (the last group's handle names the merged one).
#pragma once

#include "GameEngine/Modules/External/Aqualoom2D/AQSpawner.h"
#include "Platform/NativePhysics/LiquidFunApi.h"

class AQParticleGroup;

class AQParticleSpawner final : public AQSpawner {
 public:
  bool SpawnOnlyOneParticle = false;
  Engine::Handle<AQParticleGroup> pg;
  bool JoinGroups = false;
  bool first = true;
  LfHandle lastgroup = 0;

  void Start2() override;
  void DoSpawn() override;
};
LUMEKO_REFLECTABLE(AQParticleSpawner);
