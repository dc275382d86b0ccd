// What a ray hit: a fixture or a particle.
#pragma once

#include "Platform/Reflection/TypeBuilder.h"

enum class AQRayCastHitType { AQFixture = 0, AQParticle = 1 };
LUMEKO_REFLECTABLE(AQRayCastHitType);
