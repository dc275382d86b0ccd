// Members scripts use on the UI and input types added with scalers, raw images, input modules, touches
// and 3D casts.
#include "Platform/UI/UIKitBindings.h"

#include <mutex>

#include "Platform/Input/Collider2D.h"
#include "Platform/Input/Input.h"
#include "Platform/Lua/ClassBinder.h"
#include "Platform/Lua/CoreValueTypes.h"
#include "Platform/UI/AspectRatioFitter.h"
#include "Platform/UI/BaseInputModule.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/CanvasScaler.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/RawImage.h"
#include "Platform/UI/UIBindings.h"

namespace Engine {

namespace {
// Empty types that serve only as template arguments for bindings made up of static members; no
// object of them is created here.
struct InputKitTag {};
struct PhysicsTag {};
}  // namespace

// Works like RegisterUIBindings: one run per process, with other callers waiting for it. The throw
// further down reaches the caller and leaves the flag unset, so a later call repeats the whole
// list from the start.
void RegisterUIKitBindings() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace Engine::Lua;
    using namespace Engine::EventSystems;
    // Has to come first: it binds Graphic, Canvas and EventSystem, which the chains below extend
    // or name as bases, and it brings in the core bindings.
    RegisterUIBindings();
    using UI::CanvasScaler;
    Bind<CanvasScaler::ScaleMode>("Engine.UI.CanvasScaler.ScaleMode")
        .Value("ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize)
        .Value("ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize)
        .Value("ConstantPhysicalSize", CanvasScaler::ScaleMode::ConstantPhysicalSize);
    Bind<CanvasScaler::ScreenMatchMode>("Engine.UI.CanvasScaler.ScreenMatchMode")
        .Value("MatchWidthOrHeight", CanvasScaler::ScreenMatchMode::MatchWidthOrHeight)
        .Value("Expand", CanvasScaler::ScreenMatchMode::Expand)
        .Value("Shrink", CanvasScaler::ScreenMatchMode::Shrink);
    // The mode and match enums are bound just before the type whose fields use them.
    Bind<CanvasScaler>("Engine.UI.CanvasScaler")
        .Base<ScriptBehaviour>()
        .Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("scaleFactor", &CanvasScaler::scaleFactor)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("screenMatchMode", &CanvasScaler::screenMatchMode)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit);
    // Relies on the Canvas binding from RegisterUIBindings; these members join the ones listed
    // there.
    Extend<Canvas>()
        .Field("sortingLayerID", &Canvas::sortingLayerID)
        .Field("overrideSorting", &Canvas::overrideSorting)
        .Field("planeDistance", &Canvas::planeDistance);
    Bind<UI::RawImage>("Engine.UI.RawImage")
        .Base<Graphic>()
        .Property("texture", &UI::RawImage::texture, &UI::RawImage::SetTexture)
        .Field("uvRect", &UI::RawImage::uvRect);
    using Fitter = UI::AspectRatioFitter;
    Bind<Fitter::AspectMode>("Engine.UI.AspectRatioFitter.AspectMode")
        .Value("None", Fitter::AspectMode::None)
        .Value("WidthControlsHeight", Fitter::AspectMode::WidthControlsHeight)
        .Value("HeightControlsWidth", Fitter::AspectMode::HeightControlsWidth)
        .Value("FitInParent", Fitter::AspectMode::FitInParent)
        .Value("EnvelopeParent", Fitter::AspectMode::EnvelopeParent);
    // Mode and ratio go through setters, unlike the scaler's plain fields, so the fitter's own
    // code sees each write.
    Bind<Fitter>("Engine.UI.AspectRatioFitter")
        .Base<ScriptBehaviour>()
        .Property("aspectMode", &Fitter::aspectMode, &Fitter::SetAspectMode)
        .Property("aspectRatio", &Fitter::aspectRatio, &Fitter::SetAspectRatio);
    Bind<BaseInputModule>("Engine.EventSystems.BaseInputModule").Base<ScriptBehaviour>();
    Bind<PointerInputModule>("Engine.EventSystems.PointerInputModule").Base<BaseInputModule>();
    Bind<StandaloneInputModule>("Engine.EventSystems.StandaloneInputModule").Base<PointerInputModule>();
    Extend<EventSystem>()
        .Property("currentInputModule", &EventSystem::currentInputModule)
        .Property("isFocused", &EventSystem::isFocused)
        .Method("IsPointerOverGameObject", &EventSystem::IsPointerOverGameObject);

    // The phase and type enums precede Touch, whose fields carry their values.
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
    // No constructor or factory is listed; scripts obtain touches through Input.GetTouch, added
    // below.
    Bind<Touch>("Engine.Touch")
        .Field("fingerId", &Touch::fingerId)
        .Field("position", &Touch::position)
        .Field("deltaPosition", &Touch::deltaPosition)
        .Field("phase", &Touch::phase)
        .Field("type", &Touch::type)
        .Field("tapCount", &Touch::tapCount);
    // Only these three keys get a script name. A further key for GetKey or GetKeyDown needs its
    // own Value entry here.
    Bind<KeyCode>("Engine.KeyCode").Value("Escape", KeyCode::Escape).Value("Space", KeyCode::Space).Value("Return", KeyCode::Return);
    // Engine.Input is bound beside the first UI; its statics for touches and keys join it here.
    const TypeBinding* input = BindingRegistry::Instance().FindByName("Engine.Input");
    // Engine.Input must be bound before this function runs, because RegisterUIBindings is the only
    // registration it calls itself. Failing here stops the setup with a clear message instead of
    // dereferencing null on the next line.
    if (!input) throw std::logic_error("Engine.Input is not bound");
    // The lookup yields a pointer to const, hence the cast. The statics are added to the binding
    // that was found, so scripts see them on the same Engine.Input next to what it already has.
    // The tag only fills the template parameter.
    ClassBinder<InputKitTag>(const_cast<TypeBinding&>(*input))
        .StaticProperty("touchCount", &Input::touchCount)
        .StaticProperty("touchSupported", &Input::touchSupported)
        .StaticMethod("GetTouch", &Input::GetTouch)
        .StaticMethod("GetMouseButtonDown", &Input::GetMouseButtonDown)
        .StaticMethod("GetMouseButtonUp", &Input::GetMouseButtonUp)
        .StaticMethod("GetKey", &Input::GetKey)
        .StaticMethod("GetKeyDown", &Input::GetKeyDown);

    // The factory takes the origin first, then the direction.
    Bind<Ray>("Engine.Ray")
        .Factory([](Vector3 o, Vector3 d) { return Ray(o, d); })
        .Field("origin", &Ray::origin)
        .Field("direction", &Ray::direction)
        .Method("GetPoint", &Ray::GetPoint);
    // Carries the outcome of the casts at the end of this function, which receive it by reference.
    // The transform is a computed property; the rest are fields.
    Bind<RaycastHit>("Engine.RaycastHit")
        .Field("point", &RaycastHit::point)
        .Field("normal", &RaycastHit::normal)
        .Field("distance", &RaycastHit::distance)
        .Field("collider", &RaycastHit::collider)
        .Property("transform", &RaycastHit::transform);
    // Put on the base type, so the box and sphere colliders below reach `bounds` through it and
    // list only their own shape.
    Extend<Collider>().Property("bounds", [](const Collider& c) { return c.bounds(); });
    Bind<BoxCollider>("Engine.BoxCollider").Base<Collider>().Field("center", &BoxCollider::center).Field("size", &BoxCollider::size);
    Bind<SphereCollider>("Engine.SphereCollider")
        .Base<Collider>()
        .Field("center", &SphereCollider::center)
        .Field("radius", &SphereCollider::radius);
    Extend<Collider2D>().Property("bounds", &Collider2D::bounds);
    // Bound through the tag because the script type offers static functions only. The values after
    // each lambda are defaults for its last parameters: a maximum distance of 1e30, in effect
    // unlimited, and the default layers for Raycast. Linecast takes only the layers, since its two
    // end points already limit the length.
    Bind<PhysicsTag>("Engine.Physics")
        .StaticMethod("Raycast", [](const Ray& ray, RaycastHit& hit, float maxDistance, int mask) {
          // The hit is handed on by reference, so details written by the cast land in the object
          // given to the lambda, while the return value is passed back unchanged.
          return Physics::Raycast(ray, hit, maxDistance, mask);
        }, 1e30f, Physics::kDefaultRaycastLayers)
        .StaticMethod("Linecast", [](Vector3 a, Vector3 b, RaycastHit& hit, int mask) { return Physics::Linecast(a, b, hit, mask); },
                      Physics::kDefaultRaycastLayers);
  });
}

}  // namespace Engine
