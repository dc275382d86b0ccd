// The preview clip switcher.
#include "GameEngine/Modules/Internal/AnimationPlayable/com.lumeko.2d.animationpreview/Runtime/AnimationPreviewPlayable.h"

namespace Lumeko::AnimationPreview {

// Plays one of a fixed set of clips for previewing. All clips are given to Initialize, which
// creates a playable for each and connects it to the mixer at weight 0; nothing is loaded later.
// PlayAnimation only stores the input number of the requested clip, and PrepareFrame then moves
// weight and speed from the previous input to the new one. The maps are filled in the same order,
// so an input number is also a position in them.
void AnimationPreviewPlayable::Initialize(const std::vector<ClipPtr>& clipsToPlay, const Engine::Playable& owner,
                                          const Engine::PlayableGraph& graph) {
  _graph = graph;
  scriptPlayable = owner;
  scriptPlayable.SetInputCount(1);
  // There is one input per list entry, an upper limit: of three entries with one null, inputs 0
  // and 1 are used and input 2 stays empty.
  mixer = Engine::Playable::CreateAnimationMixer(_graph, static_cast<int>(clipsToPlay.size()));
  _graph.Connect(mixer, 0, scriptPlayable, 0);
  scriptPlayable.SetInputWeight(0, 1);
  for (std::size_t i = 0; i < clipsToPlay.size(); ++i) {
    int index = AddClipPlayable(clipsToPlay[i]);
    if (index < 0) continue;
    _graph.Connect(_clipPlayableDic.at(static_cast<std::size_t>(index)).second, 0, mixer, index);
    mixer.SetInputWeight(index, 0);
  }
}

ClipPtr AnimationPreviewPlayable::GetClip(const std::string& name) const {
  const ClipPtr* c = _clipDic.find(name);
  return c ? *c : nullptr;
}

int AnimationPreviewPlayable::AddClipPlayable(const ClipPtr& clip) {
  if (!clip) return -1;
  // Clips are told apart by asset name alone, so a second clip with a known name gets the first
  // one's input.
  if (const int* known = _clipIndexDic.find(clip->name())) return *known;
  int index = static_cast<int>(_clipIndexDic.size());
  Engine::Playable playable = Engine::Playable::CreateAnimationClip(_graph, clip);
  playable.SetSpeed(0);
  if (mixer.GetInputCount() < index + 1) mixer.SetInputCount(index + 1);
  mixer.SetInputWeight(index, 0);
  _clipIndexDic.set(clip->name(), index);
  _clipDic.set(clip->name(), clip);
  _clipPlayableDic.set(clip->name(), playable);
  return index;
}

void AnimationPreviewPlayable::PlayAnimation(const std::string& clipName) {
  const int* index = _clipIndexDic.find(clipName);
  // An unknown name stores -1, which cancels a waiting request and leaves the current clip
  // playing.
  curClipIndex = index ? *index : -1;
}

void AnimationPreviewPlayable::PrepareFrame(const Engine::Playable&, const Engine::FrameData&) {
  int request = curClipIndex;
  if (request < 0 || request >= static_cast<int>(_clipPlayableDic.size())) {
    curClipIndex = -1;
    return;
  }
  // The previous input is rewound, stopped and silenced by weight but stays connected, so
  // returning to it needs no new connection.
  if (lastClipIndex >= 0 && lastClipIndex != request && lastClipIndex < static_cast<int>(_clipPlayableDic.size())) {
    Engine::Playable last = _clipPlayableDic.at(static_cast<std::size_t>(lastClipIndex)).second;
    last.SetTime(0);
    last.SetSpeed(0);
    mixer.SetInputWeight(lastClipIndex, 0);
  }
  Engine::Playable next = _clipPlayableDic.at(static_cast<std::size_t>(request)).second;
  next.SetTime(0);
  next.SetSpeed(1);
  mixer.SetInputWeight(request, 1);
  lastClipIndex = request;
  // Clearing the request keeps the next frame from rewinding the clip again.
  curClipIndex = -1;
}

Engine::PlayableGraph AnimationPreviewPlayableUtil::CreateGraph(const std::string& name, Engine::DirectorUpdateMode updateMode) {
  Engine::PlayableGraph graph = Engine::PlayableGraph::Create(name);
  graph.SetTimeUpdateMode(updateMode);
  return graph;
}

std::shared_ptr<AnimationPreviewPlayable> AnimationPreviewPlayableUtil::CreatePlayAnimationPlayable(
    const Engine::PlayableGraph& playableGraph, const std::vector<ClipPtr>& clips) {
  auto behaviour = std::make_shared<AnimationPreviewPlayable>();
  Engine::Playable owner = Engine::Playable::CreateScript(playableGraph, behaviour);
  // Initialize wires the mixer into the owner, so the script playable is created first.
  behaviour->Initialize(clips, owner, playableGraph);
  return behaviour;
}

Engine::AnimationPlayableOutput AnimationPreviewPlayableUtil::CreatePlayableOutput(
    const Engine::PlayableGraph& playableGraph, const std::shared_ptr<AnimationPreviewPlayable>& playable,
    Engine::Animator* animator, const std::string& name) {
  auto output = Engine::AnimationPlayableOutput::Create(playableGraph, name, animator);
  if (playable) output.SetSourcePlayable(playable->scriptPlayable);
  return output;
}

}  // namespace Lumeko::AnimationPreview
