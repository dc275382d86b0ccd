// The 2D collider and joint data components' entry for lookups by name ("Engine.PolygonCollider2D",
// "Engine.Rigidbody2D", "Engine.SpringJoint2D"): lists them in the type registry; idempotent.
#pragma once

namespace Engine {
void RegisterPhysics2DTypes();
}
