// A shared setting asset: the switches that become a particle group's native flag bits.
#pragma once

#include "Platform/Reflection/TypeBuilder.h"

class AQParticleGroupMaterial {
 public:
  bool solid = false;
  bool rigid = false;

  int GetInt() const { return (solid ? 1 : 0) + (rigid ? 2 : 0); }
};
LUMEKO_REFLECTABLE(AQParticleGroupMaterial);
