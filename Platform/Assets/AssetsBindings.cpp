// The asset kinds and the asset types scripts receive from loads.
#include "Platform/Assets/AssetsBindings.h"

#include <mutex>

#include "Platform/Assets/Asset.h"
#include "Platform/Assets/TextAsset.h"
#include "Platform/Core/CoreBindings.h"
#include "Platform/Lua/ClassBinder.h"

namespace Engine::Assets {

void RegisterAssetsBindings() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace Engine::Lua;
    RegisterCoreBindings();
    Bind<AssetKind>("Engine.Assets.AssetKind")
        .Value("Object", AssetKind::Object).Value("Text", AssetKind::Text).Value("Texture", AssetKind::Texture)
        .Value("Sprite", AssetKind::Sprite).Value("AudioClip", AssetKind::AudioClip)
        .Value("VideoClip", AssetKind::VideoClip).Value("Prefab", AssetKind::Prefab).Value("Scene", AssetKind::Scene);
    Bind<Asset>("Engine.Assets.Asset").Base<Engine::Object>();
    Bind<TextAsset>("Engine.TextAsset")
        .Base<Asset>()
        .Property("text", [](const TextAsset& t) { return t.text(); });
  });
}

}  // namespace Engine::Assets
