// One particle-to-fixture contact of a step.
#pragma once

#include "Platform/Core/Vector3.h"
#include "Platform/Reflection/TypeBuilder.h"

struct AQContactPartFix {
  int ParticleSystemIndex = 0;
  int ParticleIndex = 0;
  int BodyIndex = 0;
  int FixtureIndex = 0;
  Engine::Vector3 Normal{};
};
LUMEKO_REFLECTABLE(AQContactPartFix);
