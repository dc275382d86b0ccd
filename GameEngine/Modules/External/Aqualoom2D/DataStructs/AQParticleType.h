// The user-data classes of particles that the destroyer counts.
#pragma once

#include "Platform/Reflection/TypeBuilder.h"

enum class AQParticleType { Normal = 0, Dirty = 1, Acid = 2 };
LUMEKO_REFLECTABLE(AQParticleType);
