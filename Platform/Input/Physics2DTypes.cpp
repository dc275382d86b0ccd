/*
 * Describes the 2D body and spring joint to the reflection system and lists them, together with
 * the polygon collider described in its own source file, as one registry module.
 */
#include "Platform/Input/Physics2DTypes.h"

#include <vector>

#include "Platform/Core/Registration/ComponentTypes.h"
#include "Platform/Input/PolygonCollider2D.h"
#include "Platform/Input/Rigidbody2D.h"
#include "Platform/Input/SpringJoint2D.h"
#include "Platform/Reflection/Reflect.h"

namespace Engine {

LUMEKO_REFLECT(Rigidbody2D) {
  r.Name("Engine.Rigidbody2D");
  ComponentConstructor(r);
}

LUMEKO_REFLECT(SpringJoint2D) {
  r.Name("Engine.SpringJoint2D");
  ComponentConstructor(r);
  r.Property("connectedBody", &SpringJoint2D::connectedBody, &SpringJoint2D::SetConnectedBody);
}

void RegisterPhysics2DTypes() {
  using Reflection::TypeOf;
  // The static's initialiser runs on the first call only, which makes repeated calls harmless.
  static const bool once = Reflection::Registry::AddModule("Engine.Physics2D", [] {
    return std::vector{TypeOf<PolygonCollider2D>(), TypeOf<Rigidbody2D>(), TypeOf<SpringJoint2D>()};
  });
  (void)once;
}

}  // namespace Engine
