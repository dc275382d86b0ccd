// Fixtures on bodies.
// Forwards to liquidfundll's export of the same name; with the module or an export missing, every call
// gives 0 or the empty buffer of its layout.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/NativePhysics/LiquidFunApi.h"

class AQAPIFixture {
 public:
  static LfHandle AddFixture(LfHandle body, int shapeType, LfHandle shape, float density, float friction, float restitution,
                               bool isSensor, int userData);
  static void SetFixtureFilterData(LfHandle fixture, std::int16_t groupIndex, std::uint16_t categoryBits,
                                     std::uint16_t maskBits);
  static void DeleteFixture(LfHandle body, LfHandle fixture);
};
