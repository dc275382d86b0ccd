/*
 * Registers the 2D physics material for reflection, so JSON members can fill its fields by name.
 */
#include "Platform/Assets/PhysicsMaterial2D.h"

#include "Platform/Reflection/Reflect.h"

namespace Engine {

LUMEKO_REFLECT(PhysicsMaterial2D) {
  r.Name("Engine.PhysicsMaterial2D").Constructor<>();
  r.Field("bounciness", &PhysicsMaterial2D::bounciness);
  r.Field("friction", &PhysicsMaterial2D::friction);
}

}  // namespace Engine
