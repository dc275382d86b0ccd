// Members scripts commonly use on rect transforms, canvases and their scalers, graphics, raw images,
// aspect-ratio fitters, sprites, input modules and event data.
#include "Platform/UI/UIBindings.h"

#include <mutex>

#include "Platform/Core/CoreBindings.h"
#include "Platform/Lua/ClassBinder.h"
#include "Platform/UI/AspectRatioFitter.h"
#include "Platform/UI/BaseInputModule.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/CanvasScaler.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/RawImage.h"
#include "Platform/UI/RectTransform.h"

namespace Engine {

// std::call_once makes concurrent callers wait until the first has finished, and a throw inside
// leaves the flag unset, so the next call starts again from the top. Each chain ties a script name
// to a C++ type and lists the members scripts may reach. A base that is bound in this function
// comes before the types that name it, so keep that order when adding a type.
void RegisterUIBindings() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace Engine::Lua;
    using namespace Engine::EventSystems;
    // Runs first because chains below name bases such as Transform and Behaviour, which this
    // function does not bind itself.
    RegisterCoreBindings();
    // The factory takes left, right, top, bottom, the order of the struct's fields, so swapping
    // fields there would silently swap paddings here. The two sums have no setter: left 4 and
    // right 6 read as horizontal 10.
    Bind<RectOffset>("Engine.RectOffset")
        .Constructor<>()
        .Factory([](int l, int r, int t, int b) { return RectOffset{l, r, t, b}; })
        .Field("left", &RectOffset::left)
        .Field("right", &RectOffset::right)
        .Field("top", &RectOffset::top)
        .Field("bottom", &RectOffset::bottom)
        .Property("horizontal", &RectOffset::horizontal)
        .Property("vertical", &RectOffset::vertical);
    // Writes go through the setters, not the fields, so a script's change also repositions this
    // rectangle and its children. Order matters little for anchors and size, as each keeps the
    // other: setting anchors to 0 and 1 under an 800 wide parent while the size delta is still 100
    // gives a width of 900. `rect` has no setter because it is computed.
    Bind<RectTransform>("Engine.RectTransform")
        .Base<Transform>()
        .Property("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin)
        .Property("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax)
        .Property("pivot", &RectTransform::pivot, &RectTransform::SetPivot)
        .Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta)
        .Property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition)
        .Property("anchoredPosition3D", &RectTransform::anchoredPosition3D, &RectTransform::SetAnchoredPosition3D)
        .Property("offsetMin", &RectTransform::offsetMin, &RectTransform::SetOffsetMin)
        .Property("offsetMax", &RectTransform::offsetMax, &RectTransform::SetOffsetMax)
        .Property("rect", &RectTransform::rect);
    Bind<RenderMode>("Engine.RenderMode")
        .Value("ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay)
        .Value("ScreenSpaceCamera", RenderMode::ScreenSpaceCamera)
        .Value("WorldSpace", RenderMode::WorldSpace);
    // scaleFactor is a plain field. On a root canvas with a CanvasScaler, CanvasScaler::Handle
    // overwrites what a script stores here. The root and pixel rectangle properties are read-only.
    Bind<Canvas>("Engine.Canvas")
        .Base<Behaviour>()
        .Field("renderMode", &Canvas::renderMode)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("scaleFactor", &Canvas::scaleFactor)
        .Property("isRootCanvas", &Canvas::isRootCanvas)
        .Property("rootCanvas", &Canvas::rootCanvas)
        .Property("pixelRect", &Canvas::pixelRect);
    Bind<VertexAttribute>("Engine.Rendering.VertexAttribute")
        .Value("Position", VertexAttribute::Position)
        .Value("Normal", VertexAttribute::Normal)
        .Value("Tangent", VertexAttribute::Tangent)
        .Value("Color", VertexAttribute::Color)
        .Value("BlendWeight", VertexAttribute::BlendWeight)
        .Value("BlendIndices", VertexAttribute::BlendIndices);
    // Only the first two bone influences are listed. The header marks this type, like RectOffset,
    // as a Lua value type.
    Bind<BoneWeight>("Engine.BoneWeight")
        .Constructor<>()
        .Field("weight0", &BoneWeight::weight0)
        .Field("weight1", &BoneWeight::weight1)
        .Field("boneIndex0", &BoneWeight::boneIndex0)
        .Field("boneIndex1", &BoneWeight::boneIndex1);
    // The factory returns a shared pointer, so a sprite made by a script can be co-owned by C++
    // code. The trailing values line up with its parameters as defaults: the name "Sprite" and 4
    // vertices.
    Bind<Sprite>("Engine.Sprite")
        .Factory([](const std::string& name, int vertexCount) { return std::make_shared<Sprite>(name, vertexCount); },
                 std::string("Sprite"), 4)
        .Property("name", [](const Sprite& s) { return s.name(); })
        .Method("GetVertexCount", &Sprite::GetVertexCount)
        .Method("HasVertexAttribute", &Sprite::HasVertexAttribute);
    // Image and RawImage name this type as their base, so colour and raycastTarget are listed once
    // here and not repeated on them.
    Bind<Graphic>("Engine.UI.Graphic")
        .Base<Behaviour>()
        .Field("color", &Graphic::color)
        .Field("raycastTarget", &Graphic::raycastTarget)
        .Property("rectTransform", &Graphic::rectTransform)
        .Property("canvas", &Graphic::canvas);
    Bind<UI::Image>("Engine.UI.Image")
        .Base<Graphic>()
        .Property("sprite", &UI::Image::sprite, &UI::Image::SetSprite);
    // Derives from Behaviour and not from Graphic, so it has to list its own colour.
    Bind<SpriteRenderer>("Engine.SpriteRenderer")
        .Base<Behaviour>()
        .Property("sprite", &SpriteRenderer::sprite, &SpriteRenderer::SetSprite)
        .Field("color", &SpriteRenderer::color);

    // The raycasters list no members of their own; these lines give scripts the type names and the
    // links to their bases.
    Bind<BaseRaycaster>("Engine.EventSystems.BaseRaycaster").Base<Behaviour>();
    Bind<GraphicRaycaster>("Engine.UI.GraphicRaycaster").Base<BaseRaycaster>();
    Bind<Physics2DRaycaster>("Engine.EventSystems.Physics2DRaycaster").Base<BaseRaycaster>();
    // `current` is a static property and the selected object is read-only; a script changes the
    // selection through SetSelectedGameObject.
    Bind<EventSystem>("Engine.EventSystems.EventSystem")
        .Base<ScriptBehaviour>()
        .StaticProperty("current", &EventSystem::current)
        .Property("currentSelectedGameObject", &EventSystem::currentSelectedGameObject)
        .Method("SetSelectedGameObject", &EventSystem::SetSelectedGameObject)
        .Method("IsPointerOverGameObject", &EventSystem::IsPointerOverGameObject);
    // Event data is constructed for an EventSystem. `used` has no setter, so scripts mark an event
    // through Use.
    Bind<BaseEventData>("Engine.EventSystems.BaseEventData")
        .Constructor<EventSystem*>()
        .Property("used", &BaseEventData::used)
        .Method("Use", &BaseEventData::Use)
        .Property("selectedObject", &BaseEventData::selectedObject);
    // The script name nests this enum under PointerEventData, though in C++ it is used here
    // without that scope.
    Bind<InputButton>("Engine.EventSystems.PointerEventData.InputButton")
        .Value("Left", InputButton::Left)
        .Value("Right", InputButton::Right)
        .Value("Middle", InputButton::Middle);
    // The plain values can be written by scripts. The three object references are held in
    // wrappers, so lambdas unwrap them with Get(), and without setters they stay read-only.
    Bind<PointerEventData>("Engine.EventSystems.PointerEventData")
        .Base<BaseEventData>()
        .Constructor<EventSystem*>()
        .Field("pointerId", &PointerEventData::pointerId)
        .Field("position", &PointerEventData::position)
        .Field("delta", &PointerEventData::delta)
        .Field("pressPosition", &PointerEventData::pressPosition)
        .Field("scrollDelta", &PointerEventData::scrollDelta)
        .Field("button", &PointerEventData::button)
        .Field("clickCount", &PointerEventData::clickCount)
        .Field("dragging", &PointerEventData::dragging)
        .Property("pointerEnter", [](const PointerEventData& d) { return d.pointerEnter.Get(); })
        .Property("pointerPress", [](const PointerEventData& d) { return d.pointerPress.Get(); })
        .Property("pointerDrag", [](const PointerEventData& d) { return d.pointerDrag.Get(); });
    Bind<MoveDirection>("Engine.EventSystems.MoveDirection")
        .Value("Left", MoveDirection::Left)
        .Value("Up", MoveDirection::Up)
        .Value("Right", MoveDirection::Right)
        .Value("Down", MoveDirection::Down)
        .Value("None", MoveDirection::None);
    // `used`, `Use` and `selectedObject` come through the base; only the movement itself is added
    // here.
    Bind<AxisEventData>("Engine.EventSystems.AxisEventData")
        .Base<BaseEventData>()
        .Constructor<EventSystem*>()
        .Field("moveVector", &AxisEventData::moveVector)
        .Field("moveDir", &AxisEventData::moveDir);

    using UI::CanvasScaler;
    Bind<CanvasScaler::ScaleMode>("Engine.UI.CanvasScaler.ScaleMode")
        .Value("ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize)
        .Value("ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize)
        .Value("ConstantPhysicalSize", CanvasScaler::ScaleMode::ConstantPhysicalSize);
    Bind<CanvasScaler::ScreenMatchMode>("Engine.UI.CanvasScaler.ScreenMatchMode")
        .Value("MatchWidthOrHeight", CanvasScaler::ScreenMatchMode::MatchWidthOrHeight)
        .Value("Expand", CanvasScaler::ScreenMatchMode::Expand)
        .Value("Shrink", CanvasScaler::ScreenMatchMode::Shrink);
    // These are plain fields, so a write does not rescale anything at once; the canvas picks it up
    // when CanvasScaler::Handle next runs.
    Bind<CanvasScaler>("Engine.UI.CanvasScaler")
        .Base<ScriptBehaviour>()
        .Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("scaleFactor", &CanvasScaler::scaleFactor)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("screenMatchMode", &CanvasScaler::screenMatchMode)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit);
    // Adds members to the Canvas binding made above, so it has to stay after that Bind.
    Extend<Canvas>()
        .Field("sortingLayerID", &Canvas::sortingLayerID)
        .Field("overrideSorting", &Canvas::overrideSorting)
        .Field("planeDistance", &Canvas::planeDistance);
    // A null texture is a valid state: drawing then falls back to the material's texture, while
    // this property still reads null. uvRect is in texture coordinates, so {0, 0, 0.5, 1} shows
    // the left half.
    Bind<UI::RawImage>("Engine.UI.RawImage")
        .Base<Graphic>()
        .Property("texture", &UI::RawImage::texture, &UI::RawImage::SetTexture)
        .Field("uvRect", &UI::RawImage::uvRect);
    using Fitter = UI::AspectRatioFitter;
    // WidthControlsHeight and HeightControlsWidth derive one side from the other; FitInParent and
    // EnvelopeParent take both sides from the parent. AspectRatioFitter::Apply leaves the
    // rectangle alone for None.
    Bind<Fitter::AspectMode>("Engine.UI.AspectRatioFitter.AspectMode")
        .Value("None", Fitter::AspectMode::None)
        .Value("WidthControlsHeight", Fitter::AspectMode::WidthControlsHeight)
        .Value("HeightControlsWidth", Fitter::AspectMode::HeightControlsWidth)
        .Value("FitInParent", Fitter::AspectMode::FitInParent)
        .Value("EnvelopeParent", Fitter::AspectMode::EnvelopeParent);
    Bind<Fitter>("Engine.UI.AspectRatioFitter")
        .Base<ScriptBehaviour>()
        .Property("aspectMode", &Fitter::aspectMode, &Fitter::SetAspectMode)
        .Property("aspectRatio", &Fitter::aspectRatio, &Fitter::SetAspectRatio);
    // The three modules form a chain of bases, each bound after the one it builds on.
    Bind<BaseInputModule>("Engine.EventSystems.BaseInputModule").Base<ScriptBehaviour>();
    Bind<PointerInputModule>("Engine.EventSystems.PointerInputModule").Base<BaseInputModule>();
    Bind<StandaloneInputModule>("Engine.EventSystems.StandaloneInputModule").Base<PointerInputModule>();
    // The input module and the focus state are read-only for scripts.
    Extend<EventSystem>()
        .Property("currentInputModule", &EventSystem::currentInputModule)
        .Property("isFocused", &EventSystem::isFocused)
        .Method("IsPointerOverGameObject", &EventSystem::IsPointerOverGameObject);
  });
}

}  // namespace Engine
