// The clip player of a character: its own animator and the "Variant" child animators, switched
// together by layer name from the character's sync asset.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GameEngine/Modules/Internal/AnimationPlayable/AnimationPlayableController.h"
#include "GameEngine/Modules/Internal/AnimationPlayable/com.lumeko.2d.animationpreview/Runtime/AnimationSyncDataAsset.h"

namespace Lumeko::Modules::AnimationPlayable {

class MainAnimationPlayableController : public AnimationPlayableController {
 public:
  std::vector<Engine::Handle<AnimationPlayableController>> subPlayableControllers;
  std::shared_ptr<AnimationPreview::AnimationSyncDataAsset> animData;

  void Init();
  void CreatePlayableGraph() override;
  // Switches every animator to its clip of the layer; false (warned) for an unknown layer.
  bool Play(const std::string& layerName);
  // Throws Engine::ArgumentException for a layer the character does not have.
  std::string GetClipNameByLayerName(const std::string& layerName) const;
  std::optional<std::string> GetLayerNameByClipName(const std::string& clipName) const;
  std::optional<std::string> GetDefaultAnimationLayerName() const;
  void InitAnimData();
  void InitSubPlayableControllers();
  void InitAnimKeyDic();
  void ClearAnimKeyDic();
  void ClearSubPlayableControllers();

 protected:
  void OnDestroy() override;
};
LUMEKO_REFLECTABLE(MainAnimationPlayableController);

}  // namespace Lumeko::Modules::AnimationPlayable
