// The sync data of a character made of several animators: per named layer, the clip each animator
// plays. Index 0 of `clipStates` (and of each layer's `animStates`) is the main animator, index i >= 1
// the i-th sub-controller. Editor identities (the guids) are carried, never read at run time.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Assets/Asset.h"

namespace Lumeko::AnimationPreview {

struct AnimationState {
  int curClipStatesIndex = 0;
  std::string curClipStatesGuid;
};

struct AnimationLayer {
  std::string layerName;
  std::vector<AnimationState> animStates;
};

struct ClipInfo {
  std::string clipName;  // must equal the clip asset's own name
  std::string clipGuid;
  std::string clipPath;  // the clip's asset address
};

struct ClipState {
  std::vector<ClipInfo> clipInfos;
};

class AnimationSyncDataAsset : public Engine::Assets::Asset {
 public:
  static constexpr Engine::Assets::AssetKind kKind = Engine::Assets::AssetKind::AnimationSyncData;
  explicit AnimationSyncDataAsset(std::string name) : Asset(kKind, std::move(name)) {}

  std::vector<AnimationLayer> animLayers;
  std::vector<ClipState> clipStates;

  // The stored form ("*.sync"): {"animLayers":[{"layerName":"walk","animStates":[{"curClipStatesIndex":0,
  // "curClipStatesGuid":""}]}],"clipStates":[{"clipInfos":[{"clipName":"walk","clipGuid":"",
  // "clipPath":"<address>"}]}]}. Throws Engine::Assets::AssetFormatError saying what is wrong.
  static std::shared_ptr<AnimationSyncDataAsset> Read(const std::string& name, std::string_view text);
};

}  // namespace Lumeko::AnimationPreview
