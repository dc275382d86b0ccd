// Ray casts through the world's fixtures and particles.
// Forwards to liquidfundll's export of the same name; with the module or an export missing, every call
// gives 0 or the empty buffer of its layout.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/NativePhysics/LiquidFunApi.h"

class AQAPIRaycast {
 public:
  // f: fixture hits, particle hits, then 7 values per hit, fixture hits first.
  static const float* RaycastWorld(LfHandle world, float x1, float y1, float x2, float y2, int mode, bool queryParticles);
};
