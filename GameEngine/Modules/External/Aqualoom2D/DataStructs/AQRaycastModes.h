// Ray cast modes passed to the native module.
#pragma once

#include "Platform/Reflection/TypeBuilder.h"

enum class AQRaycastModes { HitAnything = 0, HitEverything = 1, FindNearest = 2 };
LUMEKO_REFLECTABLE(AQRaycastModes);
