// The turning direction of a polygon's vertex order.
#pragma once

#include "Platform/Reflection/TypeBuilder.h"

namespace Lumeko::Modules::External::MathLib {

enum class PolyOrder { CLOCKWISE = 0, COUNTERCLOCKWISE = 1 };
LUMEKO_REFLECTABLE(PolyOrder);

}  // namespace Lumeko::Modules::External::MathLib
