// Clip and controller documents, and the animation components of scene documents.
#include "GameEngine/Modules/Internal/Animators/AnimatorAssets.h"
#include "GameEngine/Modules/Internal/Animators/AnimationReaders.h"

#include <algorithm>
#include <mutex>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonFields.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/AddressablesManager.h"
#include "GameEngine/Modules/Internal/AnimationPlayable/MainAnimationPlayableController.h"
#include "GameEngine/Modules/Internal/Animators/AnimEventListener.h"
#include "GameEngine/Modules/Internal/Animators/AnimationEventListener.h"
#include "GameEngine/Modules/Internal/AnimationPlayable/com.lumeko.2d.animationpreview/Runtime/AnimationSyncData.h"
#include "Platform/Animation/AddressLoader.h"
#include "Platform/Animation/SpriteTarget.h"
#include "Platform/Assets/AssetFormatError.h"
#include "Platform/Assets/AssetReader.h"
#include "Platform/Assets/SceneDocument.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Log/Debug.h"
#include "Platform/Reflection/Registry.h"
#include "Platform/UI/Graphic.h"

namespace Lumeko::Modules::Animators {

namespace F = LKJsonFields;
using Engine::Assets::AssetFormatError;

void RegisterAnimationTypes() {
  // The static's initializer runs once, guarded by the language's thread-safe static
  // initialization, so the calls from RegisterAnimatorAssets and RegisterAnimatorsBindings add the
  // module a single time whichever comes first. The bool exists only to hold that one run.
  static const bool once = Engine::Reflection::Registry::AddModule("Lumeko.Modules.Animation", [] {
    using namespace Engine::Reflection;
    // The vector takes its element type from the TypeOf results, so a type added here must yield
    // the same result type as its neighbours.
    return std::vector{TypeOf<AnimationEventListener>(), TypeOf<AnimEventListener>(),
                       TypeOf<AnimationPlayable::AnimationPlayableController>(),
                       TypeOf<AnimationPlayable::MainAnimationPlayableController>(),
                       TypeOf<AnimationPreview::AnimationSyncData>()};
  });
  (void)once;
}

void RegisterAnimatorAssets() {
  // Concurrent callers wait for the first one to finish, so the readers and factories are in place
  // when this returns. An exception from the lambda leaves the flag unset, and the next call runs
  // the whole setup again.
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterAnimationTypes();
    using Addressable::AddressablesManager;
    using Engine::Assets::AssetKind;
    namespace SD = Engine::Assets;
    SD::SetAssetReader(AssetKind::AnimationClip, [](const std::string& n, std::string_view b) { return ReadAnimationClip(n, b); });
    SD::SetAssetReader(AssetKind::AnimatorController,
                       [](const std::string& n, std::string_view b) { return ReadAnimatorController(n, b); });
    // What clips and controllers name by address is tracked like every other asset of the scene.
    Engine::Animation::SetAddressLoader([](const std::string& address, AssetKind kind) {
      return AddressablesManager::LoadAsset(address, kind, Addressable::LoadType::Follow);
    });
    // The address and the speed are read before AddComponent, so an error raised while reading
    // them leaves the object without a half-configured Animator.
    SD::SceneDocument::RegisterComponentFactory("Engine.Animator", [](Engine::GameObject& owner, const SD::ComponentData& data) {
      const std::string what = "Animator on " + owner.name();
      LKJsonObject json = LKJson::DeserializeWithoutWrapper(data.json);
      std::string address = F::Text<AssetFormatError>(json, "controller", what);
      float speed = static_cast<float>(F::Number<AssetFormatError>(json, "speed", what, false, 1));
      auto& animator = owner.AddComponent<Engine::Animator>();
      animator.SetSpeed(speed);
      // A component without a controller is valid: the Animator stays with its speed set, and no
      // warning is logged.
      if (address.empty()) return;
      // The cast gives null both when nothing was loaded and when the asset is of another type, so
      // the two cases end in the same warning. The null is still handed to the animator
      // afterwards.
      auto controller = std::dynamic_pointer_cast<Engine::AnimatorController>(
          AddressablesManager::LoadAsset(address, AssetKind::AnimatorController));
      if (!controller) Engine::Debug::LogWarning(what + ": no animator controller at '" + address + "'");
      animator.SetRuntimeAnimatorController(std::move(controller));
    });
    // The component data is ignored, because this component is described by its type name alone.
    SD::SceneDocument::RegisterComponentFactory(
        "Lumeko.Modules.AnimationPlayable.MainAnimationPlayableController",
        [](Engine::GameObject& owner, const SD::ComponentData&) {
          owner.AddComponent<AnimationPlayable::MainAnimationPlayableController>();
        });
    // Runs under the same once flag, so the sync data's registration needs no separate call beside
    // this one.
    AnimationPreview::RegisterAnimationSyncAssets();
  });
}

}  // namespace Lumeko::Modules::Animators
