// The steps that build a controller's playable graph.
#pragma once

#include <memory>
#include <string>

#include "GameEngine/Modules/Internal/AnimationPlayable/PlayAnimationPlayable.h"
#include "Platform/Animation/Animator.h"

namespace Lumeko::Modules::AnimationPlayable {

// Builds and starts the graph that lets one animator play clips by name. The steps depend on each
// other: the graph comes first, then the behaviour inside it, then the output that takes the
// behaviour's script playable as its source, and last the start. No state is kept here, so the
// caller holds the graph and the behaviour.
class AnimationPlayableUtil {
 public:
  static Engine::PlayableGraph CreateGraph(const std::string& name = "AnimationPlayableGraph",
                                           Engine::DirectorUpdateMode updateMode = Engine::DirectorUpdateMode::GameTime);
  // The behaviour in a new script playable of the graph, initialised with the map.
  static std::shared_ptr<PlayAnimationPlayable> CreatePlayAnimationPlayable(const Engine::PlayableGraph& playableGraph,
                                                                            std::shared_ptr<AnimKeyDic> animKeyDic);
  static Engine::AnimationPlayableOutput CreatePlayableOutput(const Engine::PlayableGraph& playableGraph,
                                                              const std::shared_ptr<PlayAnimationPlayable>& playAnimationPlayable,
                                                              Engine::Animator* animator, const std::string& name = "Animation");
  static void PlayGraph(Engine::PlayableGraph playableGraph) { playableGraph.Play(); }
  // A null behaviour is ignored, so a request made before the graph is built has no effect.
  static void PlayAnimation(const std::shared_ptr<PlayAnimationPlayable>& playable, const std::string& clipName) {
    if (playable) playable->PlayAnimation(clipName);
  }
};

}  // namespace Lumeko::Modules::AnimationPlayable
