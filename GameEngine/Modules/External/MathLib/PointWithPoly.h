// Where a point lies against a polygon.
#pragma once

#include "Platform/Reflection/TypeBuilder.h"

namespace Lumeko::Modules::External::MathLib {

enum class PointWithPoly { INPOLY = 0, INEDGE = 1, OUTPOLY = 2 };
LUMEKO_REFLECTABLE(PointWithPoly);

}  // namespace Lumeko::Modules::External::MathLib
