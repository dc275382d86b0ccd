// The world: creation, the end that frees everything in it, the step and the recommended particle iterations.
// Forwards to liquidfundll's export of the same name; with the module or an export missing, every call
// gives 0 or the empty buffer of its layout.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/NativePhysics/LiquidFunApi.h"

class AQAPIWorld {
 public:
  static LfHandle CreateWorld(float gravityX, float gravityY);
  static void End(LfHandle world);
  static void StepWithParticleIterations(LfHandle world, float timeStep, int velocityIterations, int positionIterations,
                                           int particleIterations);
  static int GetParticleIterations(float gravity, float particleRadius, float timeStep);
};
