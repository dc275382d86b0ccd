// The asset kinds and the asset types scripts receive from loads.
#include "Platform/Assets/AssetsBindings.h"

#include <mutex>
#include <typeindex>

#include "Platform/Assets/Asset.h"
#include "Platform/Assets/BuiltinResources.h"
#include "Platform/Assets/GameObjectTemplate.h"
#include "Platform/Assets/ResourceRequest.h"
#include "Platform/Assets/Sprite.h"
#include "Platform/Assets/Texture2D.h"
#include "Platform/Assets/TextAsset.h"
#include "Platform/Core/CoreBindings.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Resources.h"
#include "Platform/Lua/Bytes.h"
#include "Platform/Lua/ClassBinder.h"

namespace Engine::Assets {

namespace {
// The kind a script's type argument asks for: typeof(CS.Engine.Sprite), ...; any other type, any kind.
AssetKind KindOf(const Reflection::Type& t) {
  // An empty type handle has to be caught before CppType is called; it asks for Object, the same
  // default as a load without a type.
  if (!t) return AssetKind::Object;
  std::type_index c = t.CppType();
  if (c == typeid(Sprite)) return AssetKind::Sprite;
  if (c == typeid(Texture2D) || c == typeid(Texture)) return AssetKind::Texture;
  if (c == typeid(TextAsset)) return AssetKind::Text;
  // A script asking for a GameObject gets the prefab, a GameObjectTemplate, and still has to
  // instantiate it.
  if (c == typeid(Engine::GameObject) || c == typeid(GameObjectTemplate)) return AssetKind::Prefab;
  // Types not listed, AudioClip among them, end up here, so the asset that comes back may be of
  // another kind than the script named.
  return AssetKind::Object;
}
}  // namespace

// Callers arriving during the first run wait until it ends; later calls do nothing.
void RegisterAssetsBindings() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace Engine::Lua;
    // Must come first: the Extend calls below add to Engine::Object and Resources, which are not
    // bound here.
    RegisterCoreBindings();
    Bind<AssetKind>("Engine.Assets.AssetKind")
        .Value("Object", AssetKind::Object).Value("Text", AssetKind::Text).Value("Texture", AssetKind::Texture)
        .Value("Sprite", AssetKind::Sprite).Value("AudioClip", AssetKind::AudioClip)
        .Value("VideoClip", AssetKind::VideoClip).Value("Prefab", AssetKind::Prefab).Value("Scene", AssetKind::Scene);
    Bind<Asset>("Engine.Assets.Asset").Base<Engine::Object>();
    // Each read of "bytes" builds a new Bytes from the whole range, so a loop should read it once.
    Bind<TextAsset>("Engine.TextAsset")
        .Base<Asset>()
        .Property("text", [](const TextAsset& t) { return t.text(); })
        .Property("bytes", [](const TextAsset& t) { return Engine::Lua::Bytes(t.bytes().begin(), t.bytes().end()); });
    Bind<GameObjectTemplate>("Engine.Assets.GameObjectTemplate").Base<Asset>();
    Extend<Engine::Object>()
        .StaticMethod("Instantiate", [](const GameObjectTemplate& t) { return &t.Instantiate(); })
        .StaticMethod("Instantiate", [](const GameObjectTemplate& t, Transform* parent) {
          // The empty scene means the active one. A GameObject pointer as second argument selects
          // the scene overload, not the position and rotation one; a null parent makes the copy a
          // root.
          return &t.Instantiate({}, parent ? parent->gameObject() : nullptr);
        });
    // Load returns the asset itself, while LoadAsync returns a request whose asset stays null
    // until a later update.
    Extend<Resources>()
        .StaticMethod("Load", [](const std::string& path) { return BuiltinResources::Load(path); })
        .StaticMethod("Load", [](const std::string& path, Reflection::Type t) { return BuiltinResources::Load(path, KindOf(t)); })
        .StaticMethod("LoadAsync", [](const std::string& path) { return ResourceRequest::Start(path); })
        .StaticMethod("LoadAsync", [](const std::string& path, Reflection::Type t) { return ResourceRequest::Start(path, KindOf(t)); });
    Bind<ResourceRequest>("Engine.ResourceRequest")
        .Base<Engine::AsyncOperation>()
        .Property("asset", &ResourceRequest::asset);
  });
}

}  // namespace Engine::Assets
