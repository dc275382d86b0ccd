// Members scripts use on pointer input, colliders and the collisions handed to their relays.
#include "Platform/Input/InputBindings.h"

#include <mutex>

#include "Platform/Core/CoreBindings.h"
#include "Platform/Input/Collider2D.h"
#include "Platform/Input/Input.h"
#include "Platform/Input/PhysicsMessages.h"
#include "Platform/Lua/ClassBinder.h"

namespace Engine {

namespace {
struct InputTag {};
}  // namespace

void RegisterInputBindings() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace Engine::Lua;
    RegisterCoreBindings();
    Bind<InputTag>("Engine.Input")
        .StaticProperty("mousePosition", &Input::mousePosition)
        .StaticProperty("mouseScrollDelta", &Input::mouseScrollDelta)
        .StaticMethod("GetMouseButton", &Input::GetMouseButton);
    Bind<Collider>("Engine.Collider").Base<Behaviour>().Field("isTrigger", &Collider::isTrigger);
    Bind<Collider2D>("Engine.Collider2D")
        .Base<Behaviour>()
        .Field("isTrigger", &Collider2D::isTrigger)
        .Field("offset", &Collider2D::offset)
        .Method("OverlapPoint", &Collider2D::OverlapPoint);
    Bind<BoxCollider2D>("Engine.BoxCollider2D").Base<Collider2D>().Field("size", &BoxCollider2D::size);
    Bind<Collision>("Engine.Collision")
        .Field("collider", &Collision::collider)
        .Field("gameObject", &Collision::gameObject)
        .Field("relativeVelocity", &Collision::relativeVelocity)
        .Field("point", &Collision::point);
    Bind<Collision2D>("Engine.Collision2D")
        .Field("collider", &Collision2D::collider)
        .Field("otherCollider", &Collision2D::otherCollider)
        .Field("gameObject", &Collision2D::gameObject)
        .Field("relativeVelocity", &Collision2D::relativeVelocity)
        .Field("point", &Collision2D::point);
  });
}

}  // namespace Engine
