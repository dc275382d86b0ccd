// The contact recorder of a world and its per-step buffer.
// Forwards to liquidfundll's export of the same name; with the module or an export missing, every call
// gives 0 or the empty buffer of its layout.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/NativePhysics/LiquidFunApi.h"

class AQAPIContacts {
 public:
  static LfHandle SetContactListener(LfHandle world);
  // f: nFF, nPF, nPP, then records of 11, 6 and 3 values.
  static const float* UpdateContactListener(LfHandle recorder);
};
