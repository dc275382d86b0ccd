// A shared setting asset: the switches that become a particle's native flag bits.
#pragma once

#include "Platform/Reflection/TypeBuilder.h"

class AQParticleMaterial {
 public:
  bool water = false;
  bool powder = false;
  bool viscous = false;
  bool tensile = false;
  bool spring = false;
  bool elastic = false;
  bool wall = false;
  bool colorMixing = false;
  bool barrier = false;
  bool staticPressure = false;
  bool reactive = false;
  bool repulsive = false;
  bool zombie = false;
  bool particleContactListener = false;
  bool fixtureContactListener = false;

  int GetInt() const;
};
LUMEKO_REFLECTABLE(AQParticleMaterial);
