/*
 * Hooks readers into the scene-document builder, so that a document's JSON turns into live
 * objects. Register installs one maker for nodes that carry a rectangle and one factory per
 * component type string; nothing is built until a document uses them. A factory adds its component
 * first and then overrides values from the JSON, so unreadable JSON still gives a component with
 * defaults. The camera and canvas factories pass the parsed object on to EngineKitComponents for
 * their remaining fields.
 */
#include "GameEngine/Framework/Scripts/App/EngineSceneComponents.h"
#include "GameEngine/Framework/Scripts/App/EngineKitComponents.h"

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Framework/Scripts/App/DocumentValues.h"
#include "Platform/Assets/Material.h"
#include "Platform/Assets/SceneDocument.h"
#include "Platform/Assets/Shader.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Log/Debug.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/RectTransform.h"

namespace Lumeko::Framework::App {

namespace {

using Engine::Assets::ComponentData;
using Engine::Assets::SceneDocument;

// The result may be null when the text can't be read, so callers test it before looking anything
// up.
std::shared_ptr<LKJsonObject> Values(const std::string& json) { return LKJson::DeserializeSafeMode(json); }

// Each rectangle field is optional on its own: one that doesn't yield two numbers leaves that
// property as created. The parent is attached before the rectangle values are written.
Engine::GameObject& MakeRectObject(const Engine::Assets::SceneNode& node, Engine::SceneManagement::Scene scene,
                                   Engine::GameObject* parent) {
  Engine::GameObject& go = Engine::GameObject::Create<Engine::RectTransform>(node.name, scene);
  if (parent) go.transform()->SetParent(parent->transform(), false);
  // The cast relies on Create<RectTransform> above having made this object's transform a
  // RectTransform.
  auto* rt = static_cast<Engine::RectTransform*>(go.transform());
  if (auto o = Values(node.rectTransform)) {
    if (auto v = DocumentNumbers(o->Find("anchorMin"), 2)) rt->SetAnchorMin({(*v)[0], (*v)[1]});
    if (auto v = DocumentNumbers(o->Find("anchorMax"), 2)) rt->SetAnchorMax({(*v)[0], (*v)[1]});
    if (auto v = DocumentNumbers(o->Find("pivot"), 2)) rt->SetPivot({(*v)[0], (*v)[1]});
    if (auto v = DocumentNumbers(o->Find("sizeDelta"), 2)) rt->SetSizeDelta({(*v)[0], (*v)[1]});
    if (auto v = DocumentNumbers(o->Find("anchoredPosition"), 2)) rt->SetAnchoredPosition({(*v)[0], (*v)[1]});
  }
  return go;
}

}  // namespace

void EngineSceneComponents::Register() {
  SceneDocument::SetRectObjectMaker(&MakeRectObject);
  SceneDocument::RegisterComponentFactory("Engine.Camera", [](Engine::GameObject& owner, const ComponentData& data) {
    auto& camera = owner.AddComponent<Engine::Camera>();
    auto o = Values(data.json);
    if (!o) return;
    if (auto c = DocumentColor(o->Find("backgroundColor"))) camera.backgroundColor = *c;
    // Tries a float, then an integer, then falls back to 5, and applies the result only if
    // positive: a string gives 5, while 0 or -3 leaves the camera's own size.
    if (const LKJsonObject* s = o->Find("orthographicSize"))
      if (auto f = s->FloatValue().value_or(static_cast<double>(s->IntegerValue().value_or(5))); f > 0)
        camera.orthographicSize = static_cast<float>(f);
    EngineKitComponents::ReadCamera(*o, camera);
  });
  SceneDocument::RegisterComponentFactory("Engine.Canvas", [](Engine::GameObject& owner, const ComponentData& data) {
    auto& canvas = owner.AddComponent<Engine::Canvas>();
    auto o = Values(data.json);
    // A sortingOrder that is present but has no integer reading sets 0; an absent one leaves the
    // canvas as it was.
    if (const LKJsonObject* s = o ? o->Find("sortingOrder") : nullptr) canvas.sortingOrder = static_cast<int>(s->IntegerValue().value_or(0));
    if (o) EngineKitComponents::ReadCanvas(*o, canvas);
  });
  SceneDocument::RegisterComponentFactory("Engine.UI.Image", [](Engine::GameObject& owner, const ComponentData& data) {
    auto& image = owner.AddComponent<Engine::UI::Image>();
    if (auto o = Values(data.json)) {
      if (auto c = DocumentColor(o->Find("color"))) image.color = *c;
      image.SetSprite(DocumentSprite(*o, owner.name()));
    }
  });
  // A missing, non-string or empty shader name keeps the renderer's material. Otherwise every
  // renderer gets a new Material of its own, even when two name the same shader.
  SceneDocument::RegisterComponentFactory("Engine.SpriteRenderer", [](Engine::GameObject& owner, const ComponentData& data) {
    auto& renderer = owner.AddComponent<Engine::SpriteRenderer>();
    if (auto o = Values(data.json)) {
      if (auto c = DocumentColor(o->Find("color"))) renderer.color = *c;
      renderer.SetSprite(DocumentSprite(*o, owner.name()));
      // The pipeline of its material, e.g. "Lumeko/RenderTexture" under a drawing.
      if (const LKJsonObject* s = o->Find("shader"))
        if (auto name = s->AsString(); name && !name->empty())
          renderer.SetSharedMaterial(std::make_shared<Engine::Material>(Engine::Shader::Find(*name)));
    }
  });
}

}  // namespace Lumeko::Framework::App
