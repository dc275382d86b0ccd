// Spawns copies of a body prefab at its position, turned at random, pushed towards the target.
#pragma once

#include <memory>

#include "GameEngine/Modules/External/Aqualoom2D/AQSpawner.h"
#include "Platform/Assets/GameObjectTemplate.h"

class AQPrefabSpawner final : public AQSpawner {
 public:
  std::shared_ptr<Engine::Assets::GameObjectTemplate> Prefab;

  void DoSpawn() override;
};
LUMEKO_REFLECTABLE(AQPrefabSpawner);
