// Particle groups: creation from a shape, joining, deletion and their centre and velocity.
// Forwards to liquidfundll's export of the same name; with the module or an export missing, every call
// gives 0 or the empty buffer of its layout.
#pragma once

#include <cstdint>

#include "Platform/NativePhysics/LiquidFunApi.h"

class AQAPIParticleGroups {
 public:
  static LfHandle CreateParticleGroup(LfHandle system, int particleFlags, int groupFlags, float angle, float strength,
                                      float angularVelocity, float velocityX, float velocityY, LfHandle shape, int r,
                                      int g, int b, int a, float stride, float lifetime, int userData);
  static void JoinParticleGroups(LfHandle system, LfHandle groupA, LfHandle groupB);
  static void DeleteParticlesInGroup(LfHandle group);
  // f: x, y.
  static const float* GetParticleGroupPosition(LfHandle group);
  static const float* GetParticleGroupVelocity(LfHandle group);
};
