// Base of every physics component that owns a native object: the object's handle, 0 until it exists.
#pragma once

#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/NativePhysics/LiquidFunApi.h"
#include "Platform/Reflection/TypeBuilder.h"

class AQThing : public Engine::ScriptBehaviour {
 public:
  LfHandle ThingPtr = 0;

  LfHandle GetPtr() const { return ThingPtr; }
  virtual void Delete() = 0;
};
LUMEKO_REFLECTABLE(AQThing);
