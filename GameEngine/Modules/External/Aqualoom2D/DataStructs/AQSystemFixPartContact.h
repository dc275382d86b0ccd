// A particle touching a fixture, as a particle system reports it.
#pragma once

#include "Platform/Core/Vector3.h"
#include "Platform/Reflection/TypeBuilder.h"

struct AQSystemFixPartContact {
  int BodyIndex = 0;
  int FixtureIndex = 0;
  int ParticleIndex = 0;
  int ParticleUserData = 0;
  Engine::Vector3 Normal{};
  float Weight = 0;
};
LUMEKO_REFLECTABLE(AQSystemFixPartContact);
