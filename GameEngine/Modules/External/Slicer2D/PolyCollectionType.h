// Which combination of subject A and clip B a clipping traces. Only AUNIONB and ASUBB trace rings; the
// slicer component names it Slicer2D.PolyCollectionType.
#pragma once

#include "Platform/Reflection/TypeBuilder.h"

namespace Lumeko::Modules::External::Slice2D {

enum class PolyCollectionType { AANDB = 0, AUNIONB = 1, ASUBB = 2, BSUBA = 3 };
LUMEKO_REFLECTABLE(PolyCollectionType);

}  // namespace Lumeko::Modules::External::Slice2D
