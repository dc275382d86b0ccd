// Base of the spawners: a loop of SpawnsPerSecond spawns, or bursts of StartSpawning counts spawned
// within the call. The spawn routine runs under its name, so StopSpawning stops every run of it.
#pragma once

#include "GameEngine/Modules/External/Aqualoom2D/AQAimer.h"
#include "Platform/Core/Routine.h"

class AQManager;

class AQSpawner : public AQAimer {
 public:
  static constexpr const char* kRoutineName = "SpawnRoutine";
  float SpawnsPerSecond = 10;
  bool IsLoop = true;
  int launchCounts = 0;
  Engine::Handle<AQManager> aqman;
  bool HasLaunch = false;

  int StartSpawning(int counts);
  void StopSpawning();
  virtual void Start2() {}
  virtual void DoSpawn() = 0;

 protected:
  void Start() override;

 private:
  Engine::Routine SpawnRoutine();
};
LUMEKO_REFLECTABLE(AQSpawner);
