// An animator controller asset: layers of named states, each state playing one clip. No transitions,
// parameters or blend trees: a state plays until the animator is told to play another.
//
// Invariants: at least one layer; every layer and state has a name, state names are unique within their
// layer. A state names its clip by asset address (loaded on first use, through AddressLoader.h) or holds
// it directly. Main-thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/Animation/AnimationClip.h"
#include "Platform/Assets/Asset.h"

namespace Engine {

class AnimatorController : public Assets::Asset {
 public:
  static constexpr Assets::AssetKind kKind = Assets::AssetKind::AnimatorController;

  struct State {
    std::string name;
    std::string clipAddress;
    std::shared_ptr<AnimationClip> clip;  // set, or loaded from clipAddress on first use
    float speed = 1;
  };
  struct Layer {
    std::string name;
    std::vector<State> states;
  };
  // Throws Assets::AssetFormatError for no layers, a nameless layer or state, a layer without states,
  // two states of one name in a layer, or a state with neither clip nor address.
  static std::shared_ptr<AnimatorController> Create(std::string name, std::vector<Layer> layers);
  explicit AnimatorController(std::string name) : Asset(kKind, std::move(name)) {}

  const std::vector<Layer>& layers() const { return layers_; }
  int FindState(int layer, const std::string& stateName) const;  // -1 when absent
  // The state's clip, loaded the first time (null, warned once, when its address gives none).
  std::shared_ptr<AnimationClip> ClipOf(int layer, int state) const;
  // Every state's clip in layer and state order, those that load.
  std::vector<std::shared_ptr<AnimationClip>> animationClips() const;

 private:
  std::vector<Layer> layers_;
  mutable std::vector<std::vector<bool>> tried_;
};

}  // namespace Engine
