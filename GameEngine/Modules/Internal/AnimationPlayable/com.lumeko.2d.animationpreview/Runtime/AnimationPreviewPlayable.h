// The preview variant of the clip-switching behaviour: a fixed clip array given up front, every clip on
// its own mixer input from the start, switched by weight and speed alone. Nothing is loaded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GameEngine/Framework/Scripts/Base/Tools/OrderedMap.h"
#include "Platform/Animation/Animator.h"
#include "Platform/Animation/Playables.h"

namespace Lumeko::AnimationPreview {

using ClipPtr = std::shared_ptr<Engine::AnimationClip>;
template <class K, class V>
using OrderedMap = Framework::Base::Tools::OrderedMap<K, V>;

class AnimationPreviewPlayable : public Engine::PlayableBehaviour {
 public:
  Engine::Playable mixer;
  OrderedMap<std::string, int> _clipIndexDic;
  int lastClipIndex = -1;
  Engine::Playable scriptPlayable;
  int curClipIndex = -1;
  OrderedMap<std::string, std::string> _animKeyDic;  // kept for the stored shape; never read
  OrderedMap<std::string, ClipPtr> _clipDic;
  OrderedMap<std::string, Engine::Playable> _clipPlayableDic;
  Engine::PlayableGraph _graph;

  void Initialize(const std::vector<ClipPtr>& clipsToPlay, const Engine::Playable& owner, const Engine::PlayableGraph& graph);
  ClipPtr GetClip(const std::string& name) const;
  int AddClipPlayable(const ClipPtr& clip);
  // A name not in the array asks for nothing (-1).
  void PlayAnimation(const std::string& clipName);
  const Engine::Playable& GetMixPlayable() const { return mixer; }
  void PrepareFrame(const Engine::Playable& playable, const Engine::FrameData& info) override;
};

class AnimationPreviewPlayableUtil {
 public:
  static Engine::PlayableGraph CreateGraph(const std::string& name = "AnimationPlayableGraph",
                                           Engine::DirectorUpdateMode updateMode = Engine::DirectorUpdateMode::GameTime);
  static std::shared_ptr<AnimationPreviewPlayable> CreatePlayAnimationPlayable(const Engine::PlayableGraph& playableGraph,
                                                                               const std::vector<ClipPtr>& clips);
  static Engine::AnimationPlayableOutput CreatePlayableOutput(const Engine::PlayableGraph& playableGraph,
                                                              const std::shared_ptr<AnimationPreviewPlayable>& playable,
                                                              Engine::Animator* animator, const std::string& name = "Animation");
  static void PlayGraph(Engine::PlayableGraph playableGraph) { playableGraph.Play(); }
  static void PlayAnimation(const std::shared_ptr<AnimationPreviewPlayable>& playable, const std::string& clipName) {
    if (playable) playable->PlayAnimation(clipName);
  }
};

}  // namespace Lumeko::AnimationPreview
