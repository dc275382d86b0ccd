// How two polygons lie against each other. NONE is never produced.
#pragma once

#include "Platform/Reflection/TypeBuilder.h"

namespace Lumeko::Modules::External::MathLib {

enum class PolyWithPoly { NOINCLUDE = 0, INTERSECT = 1, AINCLUDEB = 2, BINCLUDEA = 3, NONE = 4 };
LUMEKO_REFLECTABLE(PolyWithPoly);

}  // namespace Lumeko::Modules::External::MathLib
