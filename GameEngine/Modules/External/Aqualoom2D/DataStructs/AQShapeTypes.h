// The shape codes sent with a fixture; boxes and polygons share 0.
#pragma once

#include "Platform/Reflection/TypeBuilder.h"

enum class AQShapeTypes { Box = 0, Polygon = 0, Circle = 1, Edge = 2, ChainShape = 3 };
LUMEKO_REFLECTABLE(AQShapeTypes);
