// Two particles touching, as a particle system reports them.
#pragma once

#include "Platform/Reflection/TypeBuilder.h"

struct AQSystemPartPartContact {
  int ParticleAIndex = 0;
  int ParticleBIndex = 0;
  int ParticleAUserData = 0;
  int ParticleBUserData = 0;
};
LUMEKO_REFLECTABLE(AQSystemPartPartContact);
