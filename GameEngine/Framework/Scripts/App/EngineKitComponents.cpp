// Scene-document factories of the engine components added with cameras, scalers, text and touch input.
#include "GameEngine/Framework/Scripts/App/EngineKitComponents.h"

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Framework/Scripts/App/DocumentValues.h"
#include "Platform/Assets/SceneDocument.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Font/Text.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Input/Collider2D.h"
#include "Platform/UI/AspectRatioFitter.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/CanvasScaler.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/Layout/ContentSizeFitter.h"
#include "Platform/UI/Layout/GridLayoutGroup.h"
#include "Platform/UI/RawImage.h"

namespace Lumeko::Framework::App {

namespace {

using Engine::Assets::ComponentData;
using Engine::Assets::SceneDocument;

// Leaves `out` alone, without a warning, when the key is missing or not a number, so callers load
// it with the wanted default first. The cast truncates for whole-number targets: 2.9 becomes 2.
template <class T>
void Set(const LKJsonObject& o, const char* name, T& out) {
  if (auto n = DocumentNumber(o.Find(name))) out = static_cast<T>(*n);
}

// Needs exactly two numbers; otherwise the vector keeps both of its old components.
void SetVector(const LKJsonObject& o, const char* name, Engine::Vector2& out) {
  if (auto v = DocumentNumbers(o.Find(name), 2)) out = {(*v)[0], (*v)[1]};
}

void SetColor(const LKJsonObject& o, Engine::Color& c) {
  if (auto v = DocumentColor(o.Find("color"))) c = *v;
}

// One reader for both text classes, which therefore must offer the same members. The component is
// added before parsing, so bad JSON still leaves a text with its defaults.
template <class T>
void ReadText(Engine::GameObject& owner, const ComponentData& data) {
  auto& text = owner.AddComponent<T>();
  auto o = LKJson::DeserializeSafeMode(data.json);
  if (!o) return;
  // A "text" value that is not a string sets an empty text, whereas a missing key keeps the
  // component's own.
  if (const LKJsonObject* t = o->Find("text")) text.SetText(t->AsString().value_or(""));
  Set(*o, "fontSize", text.fontSize);
  // Starts from the current value, so a missing key writes the same alignment back. Only 0 to 8 is
  // cast to the enum; a 9 is ignored.
  int alignment = static_cast<int>(text.alignment);
  Set(*o, "alignment", alignment);
  if (alignment >= 0 && alignment <= 8) text.alignment = static_cast<Engine::TextAnchor>(alignment);
  SetColor(*o, text.color);
  if (const LKJsonObject* f = o->Find("font")) text.SetFont(Engine::Font::GetBuiltin(f->AsString().value_or("")));
  // A value that is present but not a boolean counts as true.
  if (const LKJsonObject* r = o->Find("raycastTarget")) text.raycastTarget = r->BoolValue().value_or(true);
}

}  // namespace

// Changes only what the document names, so the camera passed in supplies the defaults.
void EngineKitComponents::ReadCamera(const LKJsonObject& o, Engine::Camera& camera) {
  Set(o, "depth", camera.depth);
  Set(o, "cullingMask", camera.cullingMask);
  int clear = static_cast<int>(camera.clearFlags);
  Set(o, "clearFlags", clear);
  // The accepted values start at 1, so 0 is ignored just as 5 is, and the camera keeps its flags.
  if (clear >= 1 && clear <= 4) camera.clearFlags = static_cast<Engine::CameraClearFlags>(clear);
  if (const LKJsonObject* v = o.Find("orthographic")) camera.orthographic = v->BoolValue().value_or(true);
  Set(o, "fieldOfView", camera.fieldOfView);
}

void EngineKitComponents::ReadCanvas(const LKJsonObject& o, Engine::Canvas& canvas) {
  // Starts from 0 and not from the canvas, so a document without "renderMode" sets mode 0 whatever
  // the canvas had. An out-of-range number keeps the canvas's own mode, and the camera test below
  // looks at the mode that results.
  int mode = 0;
  Set(o, "renderMode", mode);
  if (mode >= 0 && mode <= 2) canvas.renderMode = static_cast<Engine::RenderMode>(mode);
  // A camera canvas of a document draws through the scene's main camera.
  if (canvas.renderMode == Engine::RenderMode::ScreenSpaceCamera) canvas.worldCamera = Engine::Camera::main();
  Set(o, "planeDistance", canvas.planeDistance);
}

// Ties document type names to factories. Each one adds its component first and then applies the
// values it can read, so an unreadable document still yields the component with its defaults.
void EngineKitComponents::Register() {
  SceneDocument::RegisterComponentFactory("Engine.UI.CanvasScaler", [](Engine::GameObject& owner, const ComponentData& data) {
    auto& scaler = owner.AddComponent<Engine::UI::CanvasScaler>();
    auto o = LKJson::DeserializeSafeMode(data.json);
    if (!o) return;
    int mode = 0, match = 0;
    Set(*o, "uiScaleMode", mode);
    Set(*o, "screenMatchMode", match);
    scaler.uiScaleMode = static_cast<Engine::UI::CanvasScaler::ScaleMode>(mode);
    scaler.screenMatchMode = static_cast<Engine::UI::CanvasScaler::ScreenMatchMode>(match);
    // These fields are passed directly, so a missing key keeps the scaler's own default.
    SetVector(*o, "referenceResolution", scaler.referenceResolution);
    Set(*o, "matchWidthOrHeight", scaler.matchWidthOrHeight);
    Set(*o, "scaleFactor", scaler.scaleFactor);
  });
  SceneDocument::RegisterComponentFactory("Engine.UI.Text", &ReadText<Engine::UI::Text>);
  SceneDocument::RegisterComponentFactory("TMPro.TextMeshProUGUI", &ReadText<TMPro::TextMeshProUGUI>);
  SceneDocument::RegisterComponentFactory("Engine.UI.RawImage", [](Engine::GameObject& owner, const ComponentData& data) {
    auto& raw = owner.AddComponent<Engine::UI::RawImage>();
    if (auto o = LKJson::DeserializeSafeMode(data.json)) SetColor(*o, raw.color);
  });
  SceneDocument::RegisterComponentFactory("Engine.UI.AspectRatioFitter", [](Engine::GameObject& owner, const ComponentData& data) {
    auto& fit = owner.AddComponent<Engine::UI::AspectRatioFitter>();
    auto o = LKJson::DeserializeSafeMode(data.json);
    if (!o) return;
    int mode = 0;
    // Unlike fields read in place, this default is written even when the key is missing, so such a
    // document gets a ratio of 1.
    float ratio = 1;
    Set(*o, "aspectMode", mode);
    Set(*o, "aspectRatio", ratio);
    // Set before the mode, so the document's ratio is already in place when the mode is applied.
    fit.SetAspectRatio(ratio);
    if (mode >= 0 && mode <= 4) fit.SetAspectMode(static_cast<Engine::UI::AspectRatioFitter::AspectMode>(mode));
  });
  // Takes nothing from the document: the presence of the entry is all that counts, as for the two
  // raycasters below.
  SceneDocument::RegisterComponentFactory("Engine.EventSystems.EventSystem", [](Engine::GameObject& owner, const ComponentData&) {
    owner.AddComponent<Engine::EventSystems::EventSystem>();
  });
  SceneDocument::RegisterComponentFactory("Engine.UI.GraphicRaycaster", [](Engine::GameObject& owner, const ComponentData&) {
    owner.AddComponent<Engine::EventSystems::GraphicRaycaster>();
  });
  SceneDocument::RegisterComponentFactory("Engine.EventSystems.Physics2DRaycaster", [](Engine::GameObject& owner, const ComponentData&) {
    owner.AddComponent<Engine::EventSystems::Physics2DRaycaster>();
  });
  SceneDocument::RegisterComponentFactory("Engine.UI.GridLayoutGroup", [](Engine::GameObject& owner, const ComponentData& data) {
    using Grid = Engine::UI::GridLayoutGroup;
    auto& grid = owner.AddComponent<Grid>();
    auto o = LKJson::DeserializeSafeMode(data.json);
    if (!o) return;
    // All four numbers or none; they are truncated to whole units and passed on in document order.
    if (auto p = DocumentNumbers(o->Find("padding"), 4))
      grid.SetPadding({static_cast<int>((*p)[0]), static_cast<int>((*p)[1]), static_cast<int>((*p)[2]), static_cast<int>((*p)[3])});
    // The grid is changed through setters, so the current value is fetched, overwritten if the
    // document has one, and set again.
    Engine::Vector2 v = grid.cellSize();
    SetVector(*o, "cellSize", v);
    grid.SetCellSize(v);
    // Reloaded from the grid, since `v` still holds the cell size and would otherwise become the
    // spacing when that key is missing.
    v = grid.spacing();
    SetVector(*o, "spacing", v);
    grid.SetSpacing(v);
    // The four enum values start at 0, so a missing key selects the enum's 0 value. The count
    // starts from the grid's own, which a missing key therefore keeps.
    int corner = 0, axis = 0, alignment = 0, constraint = 0, count = grid.constraintCount();
    Set(*o, "startCorner", corner);
    Set(*o, "startAxis", axis);
    Set(*o, "childAlignment", alignment);
    Set(*o, "constraint", constraint);
    Set(*o, "constraintCount", count);
    // Each enum has its own upper limit, and a number outside it skips the setter: a "startAxis"
    // of 2 leaves the axis as it was.
    if (corner >= 0 && corner <= 3) grid.SetStartCorner(static_cast<Grid::Corner>(corner));
    if (axis >= 0 && axis <= 1) grid.SetStartAxis(static_cast<Grid::Axis>(axis));
    if (alignment >= 0 && alignment <= 8) grid.SetChildAlignment(static_cast<Engine::TextAnchor>(alignment));
    if (constraint >= 0 && constraint <= 2) grid.SetConstraint(static_cast<Grid::Constraint>(constraint));
    grid.SetConstraintCount(count);
  });
  SceneDocument::RegisterComponentFactory("Engine.UI.ContentSizeFitter", [](Engine::GameObject& owner, const ComponentData& data) {
    using Fit = Engine::UI::ContentSizeFitter::FitMode;
    auto& fitter = owner.AddComponent<Engine::UI::ContentSizeFitter>();
    auto o = LKJson::DeserializeSafeMode(data.json);
    if (!o) return;
    // A missing fit is applied as 0, while one outside 0 to 2 leaves that direction unchanged. The
    // two directions are independent of each other.
    int h = 0, v = 0;
    Set(*o, "horizontalFit", h);
    Set(*o, "verticalFit", v);
    if (h >= 0 && h <= 2) fitter.SetHorizontalFit(static_cast<Fit>(h));
    if (v >= 0 && v <= 2) fitter.SetVerticalFit(static_cast<Fit>(v));
  });
  SceneDocument::RegisterComponentFactory("Engine.BoxCollider2D", [](Engine::GameObject& owner, const ComponentData& data) {
    auto& box = owner.AddComponent<Engine::BoxCollider2D>();
    // Offset and size are read separately, so a document may give one and keep the collider's
    // default for the other.
    if (auto o = LKJson::DeserializeSafeMode(data.json)) {
      SetVector(*o, "offset", box.offset);
      SetVector(*o, "size", box.size);
    }
  });
}

}  // namespace Lumeko::Framework::App
