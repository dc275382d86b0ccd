// The playable clip player of one animator: its clip addresses and layer names, and a small graph that
// plays one clip at a time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GameEngine/Modules/Internal/AnimationPlayable/PlayAnimationPlayable.h"
#include "Platform/Animation/Animator.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Reflection/TypeBuilder.h"

namespace Lumeko::Modules::AnimationPlayable {

using Framework::Base::Tools::OrderedMap;

class AnimationPlayableController : public Engine::ScriptBehaviour {
 public:
  Engine::Animator* anim() const { return anim_.Get(); }
  Engine::PlayableGraph graph;
  std::shared_ptr<PlayAnimationPlayable> playAnimationPlayable;
  std::shared_ptr<AnimKeyDic> animKeyDic = std::make_shared<AnimKeyDic>();  // clip name -> address
  OrderedMap<std::string, std::string> animNameDic;                         // layer name -> clip name

  // A graph "my_" + the object's name in game time: the behaviour, an output "Animation" on the
  // animator, started. A graph built before is destroyed first.
  virtual void CreatePlayableGraph();
  void RemoveGraph();
  // Warns "动画数据找不到:" for a name without an address; nothing before a graph exists.
  void PlayClipAnimation(const std::string& clipName);
  ClipPtr getCurrentRunClip() const;
  // The loaded clips in load order; empty before a graph exists.
  std::vector<ClipPtr> animationClipsArray() const;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  Engine::Handle<Engine::Animator> anim_;
};
LUMEKO_REFLECTABLE(AnimationPlayableController);

}  // namespace Lumeko::Modules::AnimationPlayable
