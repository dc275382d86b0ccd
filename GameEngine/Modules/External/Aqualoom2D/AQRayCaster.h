// Casts a ray from StartPoint to EndPoint through the world's fixtures and, optionally, particles.
#pragma once

#include <vector>

#include "GameEngine/Modules/External/Aqualoom2D/DataStructs/AQRayCastHit.h"
#include "GameEngine/Modules/External/Aqualoom2D/DataStructs/AQRaycastModes.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Reflection/TypeBuilder.h"

class AQManager;

class AQRayCaster final : public Engine::ScriptBehaviour {
 public:
  bool QueryParticleSystem = true;
  AQRaycastModes Mode = AQRaycastModes::HitEverything;
  // Both ends are handles, as is aqman, so they start out empty and do not keep the object they
  // name alive.
  Engine::Handle<Engine::GameObject> StartPoint;
  Engine::Handle<Engine::GameObject> EndPoint;
  Engine::Handle<AQManager> aqman;

  // The hits are returned by value, so the caller owns the list and a later cast cannot alter it.
  std::vector<AQRayCastHit> RaycastWorld();

 protected:
  void Start() override;
};
LUMEKO_REFLECTABLE(AQRayCaster);
