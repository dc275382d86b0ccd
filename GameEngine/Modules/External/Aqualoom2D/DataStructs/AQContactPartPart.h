// One particle-to-particle contact of a step.
#pragma once

#include "Platform/Reflection/TypeBuilder.h"

struct AQContactPartPart {
  int ParticleSystemIndex = 0;
  int ParticleAIndex = 0;
  int ParticleBIndex = 0;
};
LUMEKO_REFLECTABLE(AQContactPartPart);
