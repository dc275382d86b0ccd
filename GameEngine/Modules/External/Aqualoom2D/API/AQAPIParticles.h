// Particles: details, shape queries, creation, forces and destruction. Index arrays are {n, i0, ...};
// one whose n is negative or runs past its end is refused here, before the module reads it.
// Forwards to liquidfundll's export of the same name; with the module or an export missing, every call
// gives 0 or the empty buffer of its layout.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/NativePhysics/LiquidFunApi.h"

class AQAPIParticles {
 public:
  // f: n, then the sections asked for (positions 2n, colours 4n, lifetimes n, weights n, velocities 2n,
  // user data n).
  static const float* GetParticlesDetails(LfHandle system, bool positions, bool colors, bool lifetimes, bool weights,
                                          bool velocities, bool userData);
  static const float* GetSelectedParticlesDetails(LfHandle system, const std::vector<int>& indices, bool positions,
                                                  bool colors, bool lifetimes, bool weights, bool velocities,
                                                  bool userData);
  // i: n, then n indices.
  static const int* GetParticlesInShape(LfHandle system, LfHandle shape, float x, float y, float rotation);
  static int CreateParticleInSystem(LfHandle system, int flags, float x, float y, float velocityX, float velocityY, int r,
                                    int g, int b, int a, float lifetime);
  static void ApplyForceToSelectedParticles(LfHandle system, const std::vector<int>& indices, float forceX, float forceY);
  static int DestroyParticlesInShape(LfHandle system, LfHandle shape, float x, float y, float rotation,
                                     bool callDestructionListener);
};
