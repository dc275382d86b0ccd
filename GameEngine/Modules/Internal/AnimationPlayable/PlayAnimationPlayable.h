// The behaviour of a controller's playable graph: one mixer, one clip playable per clip loaded so far,
// and one switch per request at the graph's next preparation.
//
// Invariants:
//  - The clip playable at position i of `_clipPlayableDic` is the one for mixer input i; at most the
//    playing input is connected, at weight 1 and speed 1, every other input weighs 0.
//  - Clips are loaded by address on first request (waiting for the load) and kept for the behaviour's
//    life, keyed by the name they were requested by.
//  - A request replaces any request not switched to yet; -1 cancels it. Every switch starts its clip
//    from the beginning; there is no blending.
#pragma once

#include <memory>
#include <string>

#include "GameEngine/Framework/Scripts/Base/Tools/OrderedMap.h"
#include "Platform/Animation/Playables.h"

namespace Lumeko::Modules::AnimationPlayable {

using Framework::Base::Tools::OrderedMap;

using ClipPtr = std::shared_ptr<Engine::AnimationClip>;
using AnimKeyDic = OrderedMap<std::string, std::string>;  // clip name -> clip address

class PlayAnimationPlayable : public Engine::PlayableBehaviour {
 public:
  Engine::PlayableGraph _graph;
  Engine::Playable _mixer;
  Engine::Playable scriptPlayable;
  OrderedMap<std::string, int> _clipIndexDic;
  int _lastClipIndex = -1;
  int _curClipIndex = -1;
  std::shared_ptr<AnimKeyDic> _animKeyDic;  // the controller's own map
  OrderedMap<std::string, ClipPtr> _clipDic;
  OrderedMap<std::string, Engine::Playable> _clipPlayableDic;
  ClipPtr currentClip;

  const OrderedMap<std::string, ClipPtr>& clipDic() const { return _clipDic; }
  const OrderedMap<std::string, Engine::Playable>& clipPlayableDic() const { return _clipPlayableDic; }
  const Engine::Playable& mixer() const { return _mixer; }
  const OrderedMap<std::string, int>& clipIndexDic() const { return _clipIndexDic; }

  void Initialize(std::shared_ptr<AnimKeyDic> animKeyDic, const Engine::Playable& owner, const Engine::PlayableGraph& graph);
  // Null for no name; a clip not loaded yet is loaded by its address (null, warned, when none loads).
  ClipPtr GetClip(const std::string* name);
  // The clip's mixer input (recorded under its own name), or -1 for no clip.
  int AddClipPlayable(const ClipPtr& clip);
  void PlayAnimation(const std::string& clipName);
  ClipPtr getCurrentRunClip() const { return currentClip; }
  void PrepareFrame(const Engine::Playable& playable, const Engine::FrameData& info) override;

 private:
  int AddClipPlayable(const ClipPtr& clip, const std::string& key);
};

}  // namespace Lumeko::Modules::AnimationPlayable
