// What a clipping vertex is: a plain vertex, or where the subject's boundary, walked anticlockwise,
// enters (IN) or leaves (OUT) the clip polygon.
#pragma once

#include "Platform/Reflection/TypeBuilder.h"

namespace Lumeko::Modules::External::Slice2D {

enum class IntersectionType { NONE = 0, IN = 1, OUT = 2 };
LUMEKO_REFLECTABLE(IntersectionType);

}  // namespace Lumeko::Modules::External::Slice2D
