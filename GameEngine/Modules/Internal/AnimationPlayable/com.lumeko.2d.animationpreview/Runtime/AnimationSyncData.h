// The component that names a character's sync asset, read by MainAnimationPlayableController.Init.
#pragma once

#include <memory>

#include "GameEngine/Modules/Internal/AnimationPlayable/com.lumeko.2d.animationpreview/Runtime/AnimationSyncDataAsset.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Reflection/TypeBuilder.h"

namespace Lumeko::AnimationPreview {

class AnimationSyncData : public Engine::ScriptBehaviour {
 public:
  std::shared_ptr<AnimationSyncDataAsset> data;
};
LUMEKO_REFLECTABLE(AnimationSyncData);

// Installs the reader of "*.sync" assets and the scene component factory (once per process):
// {"type":"Lumeko.AnimationPreview.AnimationSyncData","data":"<address>"}, loaded with the scene's lifetime.
void RegisterAnimationSyncAssets();

}  // namespace Lumeko::AnimationPreview
