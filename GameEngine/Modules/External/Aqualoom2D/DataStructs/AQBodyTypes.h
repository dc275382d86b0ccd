// The body type codes the native module takes.
#pragma once

#include "Platform/Reflection/TypeBuilder.h"

enum class AQBodyTypes { Static = 0, Dynamic = 1, Kinematic = 2 };
LUMEKO_REFLECTABLE(AQBodyTypes);
