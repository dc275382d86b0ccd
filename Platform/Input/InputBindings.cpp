// Members scripts use on pointer, touch and key input, colliders, the collisions handed to their relays,
// rays and physics casts.
#include "Platform/Input/InputBindings.h"

#include <mutex>

#include "Platform/Core/CoreBindings.h"
#include "Platform/Input/Collider2D.h"
#include "Platform/Input/Input.h"
#include "Platform/Input/Physics.h"
#include "Platform/Input/PhysicsMessages.h"
#include "Platform/Lua/ClassBinder.h"

namespace Engine {

namespace {
// Empty types that give Bind a distinct type argument for each of these two script names; no
// object of them is needed, as only static members are bound.
struct InputTag {};
struct PhysicsTag {};
}  // namespace

void RegisterInputBindings() {
  // Later calls return at once, and threads arriving during the first wait until it has finished.
  // If the registration throws, the flag stays unset and the next call runs it again.
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace Engine::Lua;
    // Comes first because the colliders below name Behaviour as their base, and this function does
    // not bind it.
    RegisterCoreBindings();
    Bind<TouchPhase>("Engine.TouchPhase")
        .Value("Began", TouchPhase::Began)
        .Value("Moved", TouchPhase::Moved)
        .Value("Stationary", TouchPhase::Stationary)
        .Value("Ended", TouchPhase::Ended)
        .Value("Canceled", TouchPhase::Canceled);
    Bind<TouchType>("Engine.TouchType")
        .Value("Direct", TouchType::Direct)
        .Value("Indirect", TouchType::Indirect)
        .Value("Stylus", TouchType::Stylus);
    // GetTouch returns a copy, so a script that writes to these fields does not alter the frame's
    // touches.
    Bind<Touch>("Engine.Touch")
        .Field("fingerId", &Touch::fingerId)
        .Field("position", &Touch::position)
        .Field("deltaPosition", &Touch::deltaPosition)
        .Field("phase", &Touch::phase)
        .Field("type", &Touch::type)
        .Field("tapCount", &Touch::tapCount);
    // Only these three keys get names here; a key such as UpArrow needs a Value of its own before
    // scripts can name it.
    Bind<KeyCode>("Engine.KeyCode").Value("Escape", KeyCode::Escape).Value("Space", KeyCode::Space).Value("Return", KeyCode::Return);
    // Members without arguments are bound as properties, the others as methods. Only the getters
    // are handed over, so device state is changed through the C++ setters and not from here.
    // GetTouch throws for an index outside the frame's touches, so scripts should stay below
    // touchCount.
    Bind<InputTag>("Engine.Input")
        .StaticProperty("mousePosition", &Input::mousePosition)
        .StaticProperty("mouseScrollDelta", &Input::mouseScrollDelta)
        .StaticMethod("GetMouseButton", &Input::GetMouseButton)
        .StaticProperty("touchCount", &Input::touchCount)
        .StaticProperty("touchSupported", &Input::touchSupported)
        .StaticMethod("GetTouch", &Input::GetTouch)
        .StaticMethod("GetMouseButtonDown", &Input::GetMouseButtonDown)
        .StaticMethod("GetMouseButtonUp", &Input::GetMouseButtonUp)
        .StaticMethod("GetKey", &Input::GetKey)
        .StaticMethod("GetKeyDown", &Input::GetKeyDown);
    // `bounds` is virtual, so the call through the base reference gives a box or sphere its own
    // result.
    Bind<Collider>("Engine.Collider")
        .Base<Behaviour>()
        .Field("isTrigger", &Collider::isTrigger)
        .Property("bounds", [](const Collider& c) { return c.bounds(); });
    // A pointer to a virtual method still dispatches on the object's real type, so a derived
    // shape's OverlapPoint is the one that runs.
    Bind<Collider2D>("Engine.Collider2D")
        .Base<Behaviour>()
        .Field("isTrigger", &Collider2D::isTrigger)
        .Field("offset", &Collider2D::offset)
        .Method("OverlapPoint", &Collider2D::OverlapPoint)
        .Property("bounds", &Collider2D::bounds);
    // `size` is declared in Collider2D but bound only here, so the base binding does not offer it
    // for other 2D shapes.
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
    Bind<Ray>("Engine.Ray")
        .Factory([](Vector3 o, Vector3 d) { return Ray(o, d); })
        .Field("origin", &Ray::origin)
        .Field("direction", &Ray::direction)
        .Method("GetPoint", &Ray::GetPoint);
    Bind<RaycastHit>("Engine.RaycastHit")
        .Field("point", &RaycastHit::point)
        .Field("normal", &RaycastHit::normal)
        .Field("distance", &RaycastHit::distance)
        .Field("collider", &RaycastHit::collider)
        .Property("transform", &RaycastHit::transform);
    Bind<RaycastHit2D>("Engine.RaycastHit2D")
        .Field("point", &RaycastHit2D::point)
        .Field("normal", &RaycastHit2D::normal)
        .Field("distance", &RaycastHit2D::distance)
        .Field("fraction", &RaycastHit2D::fraction)
        .Field("collider", &RaycastHit2D::collider)
        .Property("transform", &RaycastHit2D::transform);
    // A function pointer carries no default arguments, so the values are repeated here in
    // parameter order, matching the last parameters of each function. Changing a default in C++
    // alone would leave this list behind, except where both use the same constant.
    Bind<Physics2D>("Engine.Physics2D")
        .StaticMethod("Raycast", &Physics2D::Raycast, Physics2D::kInfinity, Physics2D::kDefaultRaycastLayers)
        .StaticMethod("RaycastAll", &Physics2D::RaycastAll, Physics2D::kInfinity, Physics2D::kDefaultRaycastLayers)
        .StaticMethod("OverlapPoint", &Physics2D::OverlapPoint, Physics2D::kDefaultRaycastLayers);
    // Bound after Collider, which it names as its base; `isTrigger` and `bounds` are therefore not
    // repeated.
    Bind<BoxCollider>("Engine.BoxCollider").Base<Collider>().Field("center", &BoxCollider::center).Field("size", &BoxCollider::size);
    Bind<SphereCollider>("Engine.SphereCollider")
        .Base<Collider>()
        .Field("center", &SphereCollider::center)
        .Field("radius", &SphereCollider::radius);
    // The lambdas spell out one exact signature each, with `hit` as a reference that the cast
    // fills. The trailing values line up with the last parameters: for Raycast 1e30f with
    // `maxDistance` and the layers with `mask`. Linecast lists the layers alone, since its two end
    // points already limit the length.
    Bind<PhysicsTag>("Engine.Physics")
        .StaticMethod("Raycast", [](const Ray& ray, RaycastHit& hit, float maxDistance, int mask) {
          return Physics::Raycast(ray, hit, maxDistance, mask);
        }, 1e30f, Physics::kDefaultRaycastLayers)
        .StaticMethod("Linecast", [](Vector3 a, Vector3 b, RaycastHit& hit, int mask) { return Physics::Linecast(a, b, hit, mask); },
                      Physics::kDefaultRaycastLayers);
  });
}

}  // namespace Engine
