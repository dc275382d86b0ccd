// Particle systems of a world: creation, settings, count and contact buffers.
// Forwards to liquidfundll's export of the same name; with the module or an export missing, every call
// gives 0 or the empty buffer of its layout.
#pragma once

#include <cstdint>

#include "Platform/NativePhysics/LiquidFunApi.h"

class AQAPIParticleSystems {
 public:
  static LfHandle CreateParticleSystem(LfHandle world, float radius, float damping, float gravityScale, int index);
  static void SetDestructionByAge(LfHandle system, bool enable);
  static void SetMaxParticleCount(LfHandle system, int count);
  static void SetParticleSystemIndex(LfHandle system, int index);
  static int GetNumberOfParticles(LfHandle system);
  // f: n, then n x (particle, user data, body, fixture, normal x, normal y, weight).
  static const float* GetParticleSystemBodyContacts(LfHandle system);
  // i: n, then n x (particle A, particle B, user data A, user data B).
  static const int* GetParticleSystemContacts(LfHandle system);
};
