// Circle shapes for the native module.
#pragma once

#include "Platform/Core/Vector3.h"
#include "Platform/NativePhysics/LiquidFunApi.h"
#include "Platform/Reflection/TypeBuilder.h"

class AQShapeCircle {
 public:
  static LfHandle Initialise(Engine::Vector3 position, float Radius);
};
LUMEKO_REFLECTABLE(AQShapeCircle);
