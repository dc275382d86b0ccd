#include "GameEngine/Framework/Scripts/App/EngineSceneComponents.h"
#include "GameEngine/Framework/Scripts/App/EngineKitComponents.h"

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/AddressablesManager.h"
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

std::shared_ptr<LKJsonObject> Values(const std::string& json) { return LKJson::DeserializeSafeMode(json); }

std::optional<std::vector<float>> Numbers(const LKJsonObject& o, const char* name, std::size_t count) {
  const LKJsonObject* v = o.Find(name);
  const LKJsonList* list = v ? v->AsList() : nullptr;
  if (!list || list->size() != count) return std::nullopt;
  std::vector<float> out;
  for (const auto& n : *list) {
    if (auto i = n.IntegerValue()) out.push_back(static_cast<float>(*i));
    else if (auto f = n.FloatValue()) out.push_back(static_cast<float>(*f));
    else return std::nullopt;
  }
  return out;
}

void ReadColor(const LKJsonObject& o, Engine::Color& c) {
  if (auto v = Numbers(o, "color", 4)) c = Engine::Color((*v)[0], (*v)[1], (*v)[2], (*v)[3]);
}

std::shared_ptr<Engine::Sprite> SpriteOf(const LKJsonObject& o, const std::string& owner) {
  const LKJsonObject* s = o.Find("sprite");
  std::string address = s ? s->AsString().value_or("") : "";
  if (address.empty()) return nullptr;
  auto sprite = Modules::Addressable::AddressablesManager::GetSprite(address);
  if (!sprite) Engine::Debug::LogWarning("no sprite at \"" + address + "\" for " + owner);
  return sprite;
}

Engine::GameObject& MakeRectObject(const Engine::Assets::SceneNode& node, Engine::SceneManagement::Scene scene,
                                   Engine::GameObject* parent) {
  Engine::GameObject& go = Engine::GameObject::Create<Engine::RectTransform>(node.name, scene);
  if (parent) go.transform()->SetParent(parent->transform(), false);
  auto* rt = static_cast<Engine::RectTransform*>(go.transform());
  if (auto o = Values(node.rectTransform)) {
    if (auto v = Numbers(*o, "anchorMin", 2)) rt->SetAnchorMin({(*v)[0], (*v)[1]});
    if (auto v = Numbers(*o, "anchorMax", 2)) rt->SetAnchorMax({(*v)[0], (*v)[1]});
    if (auto v = Numbers(*o, "pivot", 2)) rt->SetPivot({(*v)[0], (*v)[1]});
    if (auto v = Numbers(*o, "sizeDelta", 2)) rt->SetSizeDelta({(*v)[0], (*v)[1]});
    if (auto v = Numbers(*o, "anchoredPosition", 2)) rt->SetAnchoredPosition({(*v)[0], (*v)[1]});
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
    if (auto v = Numbers(*o, "backgroundColor", 4)) camera.backgroundColor = Engine::Color((*v)[0], (*v)[1], (*v)[2], (*v)[3]);
    if (const LKJsonObject* s = o->Find("orthographicSize"))
      if (auto f = s->FloatValue().value_or(static_cast<double>(s->IntegerValue().value_or(5))); f > 0)
        camera.orthographicSize = static_cast<float>(f);
    EngineKitComponents::ReadCamera(*o, camera);
  });
  SceneDocument::RegisterComponentFactory("Engine.Canvas", [](Engine::GameObject& owner, const ComponentData& data) {
    auto& canvas = owner.AddComponent<Engine::Canvas>();
    auto o = Values(data.json);
    if (const LKJsonObject* s = o ? o->Find("sortingOrder") : nullptr) canvas.sortingOrder = static_cast<int>(s->IntegerValue().value_or(0));
    if (o) EngineKitComponents::ReadCanvas(*o, canvas);
  });
  SceneDocument::RegisterComponentFactory("Engine.UI.Image", [](Engine::GameObject& owner, const ComponentData& data) {
    auto& image = owner.AddComponent<Engine::UI::Image>();
    if (auto o = Values(data.json)) {
      ReadColor(*o, image.color);
      image.SetSprite(SpriteOf(*o, owner.name()));
    }
  });
  SceneDocument::RegisterComponentFactory("Engine.SpriteRenderer", [](Engine::GameObject& owner, const ComponentData& data) {
    auto& renderer = owner.AddComponent<Engine::SpriteRenderer>();
    if (auto o = Values(data.json)) {
      ReadColor(*o, renderer.color);
      renderer.SetSprite(SpriteOf(*o, owner.name()));
      // The pipeline of its material, e.g. "Lumeko/RenderTexture" under a drawing.
      if (const LKJsonObject* s = o->Find("shader"))
        if (auto name = s->AsString(); name && !name->empty())
          renderer.SetSharedMaterial(std::make_shared<Engine::Material>(Engine::Shader::Find(*name)));
    }
  });
}

}  // namespace Lumeko::Framework::App
