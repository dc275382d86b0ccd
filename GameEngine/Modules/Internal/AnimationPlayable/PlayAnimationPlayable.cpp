// The clip-switching behaviour and the graph-building steps.
#include "GameEngine/Modules/Internal/AnimationPlayable/PlayAnimationPlayable.h"

#include "GameEngine/Modules/Internal/Addressable/Runtime/AddressablesManager.h"
#include "GameEngine/Modules/Internal/AnimationPlayable/AnimationPlayableUtil.h"
#include "Platform/Log/Debug.h"

namespace Lumeko::Modules::AnimationPlayable {

// Loads clips on demand and switches between them inside a playable graph. A request by name finds
// or loads the clip, gives it a mixer input and stores that input's number; PrepareFrame later
// carries out the switch, so several requests between two frames cost one switch. The index, clip
// and playable maps are filled together and share one order, which lets a mixer input number serve
// as a position in them. Initialize must run before anything else, because it creates the mixer
// that the other steps use.
void PlayAnimationPlayable::Initialize(std::shared_ptr<AnimKeyDic> animKeyDic, const Engine::Playable& owner,
                                       const Engine::PlayableGraph& graph) {
  _animKeyDic = animKeyDic ? std::move(animKeyDic) : std::make_shared<AnimKeyDic>();
  _graph = graph;
  scriptPlayable = owner;
  scriptPlayable.SetInputCount(1);
  _mixer = Engine::Playable::CreateAnimationMixer(_graph, 1);
  _graph.Connect(_mixer, 0, scriptPlayable, 0);
  scriptPlayable.SetInputWeight(0, 1);
  // The first clip is loaded and given its input now; it plays only once it is asked for.
  const std::string* first = _animKeyDic->empty() ? nullptr : &_animKeyDic->at(0).first;
  currentClip = GetClip(first);
  // The clip is recorded under the map's name for it, which may differ from the asset's own name,
  // so that later requests by the map's name find it.
  if (first) AddClipPlayable(currentClip, *first);
}

ClipPtr PlayAnimationPlayable::GetClip(const std::string* name) {
  if (!name) return nullptr;
  if (const ClipPtr* c = _clipDic.find(*name)) return *c;
  const std::string* address = _animKeyDic ? _animKeyDic->find(*name) : nullptr;
  ClipPtr clip;
  if (address)
    clip = std::dynamic_pointer_cast<Engine::AnimationClip>(
        Addressable::AddressablesManager::LoadAsset(*address, Engine::Assets::AssetKind::AnimationClip));
  // Reached for an unknown name, a failed load and an asset of another kind, for which the cast
  // gives null. Nothing is cached, so the next request tries again.
  if (!clip) Engine::Debug::LogWarning("加载AnimationClip失败, " + *name);
  return clip;
}

int PlayAnimationPlayable::AddClipPlayable(const ClipPtr& clip) { return clip ? AddClipPlayable(clip, clip->name()) : -1; }

int PlayAnimationPlayable::AddClipPlayable(const ClipPtr& clip, const std::string& key) {
  if (!clip) return -1;
  if (const int* known = _clipIndexDic.find(key)) return *known;
  // The entry count is the next free input: with two clips recorded, the new one gets input 2 and
  // the mixer needs 3 inputs.
  int index = static_cast<int>(_clipIndexDic.size());
  Engine::Playable playable = Engine::Playable::CreateAnimationClip(_graph, clip);
  // Speed 0 holds the clip still until PrepareFrame selects it.
  playable.SetSpeed(0);
  if (_mixer.GetInputCount() < index + 1) _mixer.SetInputCount(index + 1);
  _mixer.SetInputWeight(index, 0);
  _clipIndexDic.set(key, index);
  _clipDic.set(key, clip);
  _clipPlayableDic.set(key, playable);
  return index;
}

void PlayAnimationPlayable::PlayAnimation(const std::string& clipName) {
  if (const int* index = _clipIndexDic.find(clipName)) {
    _curClipIndex = *index;
    currentClip = *_clipDic.find(clipName);
    return;
  }
  currentClip = GetClip(&clipName);
  // A failed load gives -1, which also drops a request still waiting; the clip already playing
  // carries on.
  _curClipIndex = AddClipPlayable(currentClip, clipName);
}

void PlayAnimationPlayable::PrepareFrame(const Engine::Playable&, const Engine::FrameData&) {
  int request = _curClipIndex;
  // The usual case is a frame without a request, where the current clip simply continues.
  if (request < 0 || request >= static_cast<int>(_clipPlayableDic.size())) {
    _curClipIndex = -1;
    return;
  }
  // Going from input 0 to input 2 rewinds, stops and disconnects input 0 before input 2 is
  // connected. This is skipped for the first switch and for a repeat of the same clip.
  if (_lastClipIndex >= 0 && _lastClipIndex != request && _lastClipIndex < static_cast<int>(_clipPlayableDic.size())) {
    Engine::Playable last = _clipPlayableDic.at(static_cast<std::size_t>(_lastClipIndex)).second;
    last.SetTime(0);
    last.SetSpeed(0);
    _mixer.SetInputWeight(_lastClipIndex, 0);
    _graph.Disconnect(_mixer, _lastClipIndex);
  }
  Engine::Playable next = _clipPlayableDic.at(static_cast<std::size_t>(request)).second;
  next.SetTime(0);
  // A repeated clip is already connected, so it is only rewound and plays again from time 0.
  if (request != _lastClipIndex) _graph.Connect(next, 0, _mixer, request);
  next.SetSpeed(1);
  _mixer.SetInputWeight(request, 1);
  _lastClipIndex = request;
  // The request is used up; if it stayed, every frame would rewind the clip to its start.
  _curClipIndex = -1;
}

// ---- graph-building steps -------------------------------------------------------------------------

Engine::PlayableGraph AnimationPlayableUtil::CreateGraph(const std::string& name, Engine::DirectorUpdateMode updateMode) {
  Engine::PlayableGraph graph = Engine::PlayableGraph::Create(name);
  graph.SetTimeUpdateMode(updateMode);
  return graph;
}

std::shared_ptr<PlayAnimationPlayable> AnimationPlayableUtil::CreatePlayAnimationPlayable(const Engine::PlayableGraph& playableGraph,
                                                                                          std::shared_ptr<AnimKeyDic> animKeyDic) {
  auto behaviour = std::make_shared<PlayAnimationPlayable>();
  Engine::Playable owner = Engine::Playable::CreateScript(playableGraph, behaviour);
  // The script playable must exist by now, because Initialize connects the mixer to its input.
  behaviour->Initialize(std::move(animKeyDic), owner, playableGraph);
  return behaviour;
}

Engine::AnimationPlayableOutput AnimationPlayableUtil::CreatePlayableOutput(
    const Engine::PlayableGraph& playableGraph, const std::shared_ptr<PlayAnimationPlayable>& playAnimationPlayable,
    Engine::Animator* animator, const std::string& name) {
  auto output = Engine::AnimationPlayableOutput::Create(playableGraph, name, animator);
  if (playAnimationPlayable) output.SetSourcePlayable(playAnimationPlayable->scriptPlayable);
  return output;
}

}  // namespace Lumeko::Modules::AnimationPlayable
