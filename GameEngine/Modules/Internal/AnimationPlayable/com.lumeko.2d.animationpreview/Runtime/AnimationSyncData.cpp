// The scene component that names a sync asset, and the reader of sync assets for the catalog system.
#include "GameEngine/Modules/Internal/AnimationPlayable/com.lumeko.2d.animationpreview/Runtime/AnimationSyncData.h"

#include <mutex>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonFields.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/AddressablesManager.h"
#include "Platform/Assets/AssetFormatError.h"
#include "Platform/Assets/AssetReader.h"
#include "Platform/Assets/SceneDocument.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Log/Debug.h"
#include "Platform/Reflection/Reflect.h"

namespace Lumeko::AnimationPreview {

namespace F = LKJsonFields;
using Engine::Assets::AssetFormatError;

// Makes the sync component known to reflection and connects sync data to asset and scene loading.
// Registration installs two callbacks: one turns sync bytes into an asset, the other builds the
// component from a scene entry and requests the asset at its address under the same asset kind.
LUMEKO_REFLECT(AnimationSyncData) {
  r.Name("Lumeko.AnimationPreview.AnimationSyncData").Base<Engine::ScriptBehaviour>();
}

void RegisterAnimationSyncAssets() {
  static std::once_flag once;
  std::call_once(once, [] {
    Engine::Assets::SetAssetReader(Engine::Assets::AssetKind::AnimationSyncData,
                                   [](const std::string& name, std::string_view bytes) {
                                     return AnimationSyncDataAsset::Read(name, bytes);
                                   });
    Engine::Assets::SceneDocument::RegisterComponentFactory(
        "Lumeko.AnimationPreview.AnimationSyncData",
        [](Engine::GameObject& owner, const Engine::Assets::ComponentData& data) {
          const std::string what = "AnimationSyncData on " + owner.name();
          // Read before the component is added, so a format error thrown here leaves the owner
          // without a half-built component.
          std::string address = F::Text<AssetFormatError>(LKJson::DeserializeWithoutWrapper(data.json), "data", what);
          auto& sync = owner.AddComponent<AnimationSyncData>();
          // An empty address is accepted without a warning; the component stays on the object with
          // null data.
          if (address.empty()) return;
          sync.data = std::dynamic_pointer_cast<AnimationSyncDataAsset>(Modules::Addressable::AddressablesManager::LoadAsset(
              address, Engine::Assets::AssetKind::AnimationSyncData));
          // The cast also gives null for an asset of another type, so that case and a null load
          // end in the same warning, with the component kept.
          if (!sync.data) Engine::Debug::LogWarning(what + ": no sync data at '" + address + "'");
        });
  });
}

}  // namespace Lumeko::AnimationPreview
