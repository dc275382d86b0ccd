// Module-wide services: whether the module could be opened.
// Forwards to liquidfundll's export of the same name; with the module or an export missing, every call
// gives 0 or the empty buffer of its layout.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/NativePhysics/LiquidFunApi.h"

class AQAPIUtility {
 public:
  // True when liquidfundll and every export it needs were found (the failure is logged once).
  static bool IsAvailable();
};
