// Scene-document factories of the mesh sprite, the drawing and the ripple.
#include "GameEngine/Modules/Internal/Effect/EffectComponents.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Modules/Internal/Effect/DrawTexture.h"
#include "GameEngine/Modules/Internal/Effect/EffectRipple.h"
#include "GameEngine/Modules/Internal/Effect/MeshSprite.h"
#include "Platform/Assets/Asset.h"
#include "Platform/Assets/SceneDocument.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Log/Debug.h"

namespace Lumeko::Modules::Effect {

namespace {

using Engine::Assets::ComponentData;
using Engine::Assets::SceneDocument;

// Takes an integer or a floating-point node, so a document may write 1 or 1.0; a missing node or
// one of another kind gives nothing.
std::optional<float> Number(const LKJsonObject* v) {
  if (!v) return std::nullopt;
  if (auto i = v->IntegerValue()) return static_cast<float>(*i);
  if (auto f = v->FloatValue()) return static_cast<float>(*f);
  return std::nullopt;
}

// Leaves `out` alone when the field is missing or not a number, so the default already in the
// struct survives. The other readers that fill an `out` work the same way.
void ReadNumber(const LKJsonObject& o, const char* name, float& out) {
  if (auto n = Number(o.Find(name))) out = *n;
}

void ReadInt(const LKJsonObject& o, const char* name, int& out) {
  if (const LKJsonObject* v = o.Find(name))
    if (auto i = v->IntegerValue()) out = static_cast<int>(*i);
}

// All or nothing: the list must have exactly `count` entries and each must be a number. With a
// count of 3, [1, 2] and [1, 2, "x"] both give nothing.
std::optional<std::vector<float>> Numbers(const LKJsonObject* v, std::size_t count) {
  const LKJsonList* list = v ? v->AsList() : nullptr;
  if (!list || list->size() != count) return std::nullopt;
  std::vector<float> out;
  for (const auto& n : *list) {
    auto f = Number(&n);
    if (!f) return std::nullopt;
    out.push_back(*f);
  }
  return out;
}

// A list of the wrong length, such as an anchor of [0.5], keeps the default for both axes.
void ReadVector2(const LKJsonObject& o, const char* name, Engine::Vector2& out) {
  if (auto v = Numbers(o.Find(name), 2)) out = {(*v)[0], (*v)[1]};
}

// `owner` serves only the warning. A missing field or an empty address gives null silently; an
// address that loads nothing, or an asset that is not a texture, gives null with a warning.
std::shared_ptr<Engine::Texture> ReadTexture(const LKJsonObject& o, const std::string& owner) {
  const LKJsonObject* v = o.Find("texture");
  if (!v) return nullptr;
  const LKJsonObject* asset = v->Find("asset");
  std::string address = (asset ? asset : v)->AsString().value_or("");
  if (address.empty()) return nullptr;
  auto texture =
      std::dynamic_pointer_cast<Engine::Texture>(SceneDocument::LoadAsset(address, Engine::Assets::AssetKind::Texture));
  if (!texture) Engine::Debug::LogWarning("no texture at \"" + address + "\" for " + owner);
  return texture;
}

// Entries that `read` refuses are skipped and later ones move up: [[0,0,0],[1,1],[2,2,2]] read as
// vertices gives two elements, the second being (2, 2, 2). A missing field gives an empty list.
template <class T, class Read>
std::vector<T> List(const LKJsonObject& o, const char* name, Read read) {
  std::vector<T> out;
  const LKJsonObject* v = o.Find(name);
  const LKJsonList* list = v ? v->AsList() : nullptr;
  if (!list) return out;
  for (const auto& item : *list)
    if (auto value = read(item)) out.push_back(*value);
  return out;
}

MeshSpriteFields ReadMeshSprite(const LKJsonObject& o, const std::string& owner) {
  MeshSpriteFields f;
  f.texture = ReadTexture(o, owner);
  // Only 1 selects Triangles; a missing field or any other number means Mesh.
  int type = 0;
  ReadInt(o, "meshSpriteType", type);
  f.meshSpriteType = type == 1 ? MeshSpriteType::Triangles : MeshSpriteType::Mesh;
  ReadInt(o, "row", f.row);
  ReadInt(o, "col", f.col);
  ReadNumber(o, "width", f.width);
  ReadNumber(o, "height", f.height);
  ReadVector2(o, "anchor", f.anchor);
  f.vertices = List<Engine::Vector3>(o, "vertices", [](const LKJsonObject& v) -> std::optional<Engine::Vector3> {
    if (auto n = Numbers(&v, 3)) return Engine::Vector3{(*n)[0], (*n)[1], (*n)[2]};
    return std::nullopt;
  });
  f.uvs = List<Engine::Vector2>(o, "uvs", [](const LKJsonObject& v) -> std::optional<Engine::Vector2> {
    if (auto n = Numbers(&v, 2)) return Engine::Vector2{(*n)[0], (*n)[1]};
    return std::nullopt;
  });
  // Indices must be integers, so Number, which would turn them into floats, is not used here.
  f.triangles = List<int>(o, "triangles", [](const LKJsonObject& v) -> std::optional<int> {
    if (auto i = v.IntegerValue()) return static_cast<int>(*i);
    return std::nullopt;
  });
  return f;
}

}  // namespace

// The registered names must match the "type" strings in the documents; existing scenes depend on
// them.
void RegisterEffectComponents() {
  static std::once_flag once;
  std::call_once(once, [] {
    SceneDocument::RegisterComponentFactory(
        "Lumeko.Modules.MeshSprite", [](Engine::GameObject& owner, const ComponentData& data) {
          auto o = LKJson::DeserializeSafeMode(data.json);
          // Data that cannot be parsed still yields a component, with default fields. The fields
          // go in through the constructor so that they are set before any of the component's own
          // methods can read them.
          owner.AddComponent<MeshSprite>(o ? ReadMeshSprite(*o, owner.name()) : MeshSpriteFields{});
        });
    SceneDocument::RegisterComponentFactory("Lumeko.Modules.Effect.DrawTexture",
                                            [](Engine::GameObject& owner, const ComponentData& data) {
                                              // If the size is missing or malformed it stays (0,
                                              // 0), and Awake, finding no target already set,
                                              // warns and makes none.
                                              DrawTextureFields f;
                                              if (auto o = LKJson::DeserializeSafeMode(data.json)) {
                                                ReadVector2(*o, "size", f.size);
                                                ReadVector2(*o, "anchor", f.anchor);
                                              }
                                              owner.AddComponent<DrawTexture>(f);
                                            });
    SceneDocument::RegisterComponentFactory("Lumeko.Modules.Effect.EffectRipple",
                                            [](Engine::GameObject& owner, const ComponentData& data) {
                                              // Fields absent from the document keep the struct's
                                              // defaults: texture scale 1, grid size 8, strength 8
                                              // and a centred anchor.
                                              EffectRippleFields f;
                                              if (auto o = LKJson::DeserializeSafeMode(data.json)) {
                                                f.texture = ReadTexture(*o, owner.name());
                                                ReadNumber(*o, "textureScale", f.textureScale);
                                                ReadNumber(*o, "gridSize", f.gridSize);
                                                ReadNumber(*o, "rippleStrength", f.rippleStrength);
                                                ReadVector2(*o, "anchor", f.anchor);
                                              }
                                              // The fields are moved, which hands over the texture
                                              // reference instead of copying it.
                                              owner.AddComponent<EffectRipple>(std::move(f));
                                            });
  });
}

}  // namespace Lumeko::Modules::Effect
