// Clip players: one animator's graph, and a character's main player with its "Variant" sub-players.
#include "GameEngine/Modules/Internal/AnimationPlayable/MainAnimationPlayableController.h"

#include "GameEngine/Modules/Internal/AnimationPlayable/AnimationPlayableUtil.h"
#include "GameEngine/Modules/Internal/AnimationPlayable/com.lumeko.2d.animationpreview/Runtime/AnimationSyncData.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Log/Debug.h"
#include "Platform/Text/ArgumentException.h"

namespace Lumeko::Modules::AnimationPlayable {

// ---- one animator ---------------------------------------------------------------------------------

void AnimationPlayableController::Awake() { anim_ = GetComponent<Engine::Animator>(); }

void AnimationPlayableController::OnDestroy() { RemoveGraph(); }

void AnimationPlayableController::RemoveGraph() {
  // The validity check lets this run before a graph was ever built or after it is already gone, so
  // both rebuilding and destruction can call it freely.
  if (graph.IsValid()) graph.Destroy();
}

void AnimationPlayableController::CreatePlayableGraph() {
  RemoveGraph();  // a second graph would fight the first over the animator
  // The handle can still be null here, for instance when the animator was added after Awake, so it
  // is looked up again before the output needs it.
  if (anim_.IsNull()) anim_ = GetComponent<Engine::Animator>();
  graph = AnimationPlayableUtil::CreateGraph("my_" + name(), Engine::DirectorUpdateMode::GameTime);
  // The behaviour receives the shared map itself, so later changes to it are seen by the running
  // graph. The clip of the map's first entry is loaded during this call, which is why the map
  // should be filled beforehand.
  playAnimationPlayable = AnimationPlayableUtil::CreatePlayAnimationPlayable(graph, animKeyDic);
  AnimationPlayableUtil::CreatePlayableOutput(graph, playAnimationPlayable, anim_.Get(), "Animation");
  AnimationPlayableUtil::PlayGraph(graph);
}

void AnimationPlayableController::PlayClipAnimation(const std::string& clipName) {
  if (!playAnimationPlayable) return;
  // The live map decides, so a clip that was loaded earlier is also refused once its name has left
  // the map.
  if (!animKeyDic->contains(clipName)) {
    Engine::Debug::LogWarning("动画数据找不到:" + clipName);
    return;
  }
  // This only records the request; the visible switch happens when the graph prepares its next
  // frame.
  playAnimationPlayable->PlayAnimation(clipName);
}

ClipPtr AnimationPlayableController::getCurrentRunClip() const {
  return playAnimationPlayable ? playAnimationPlayable->getCurrentRunClip() : nullptr;
}

std::vector<ClipPtr> AnimationPlayableController::animationClipsArray() const {
  std::vector<ClipPtr> out;
  if (playAnimationPlayable)
    for (const auto& [name, clip] : playAnimationPlayable->clipDic()) out.push_back(clip);
  return out;
}

// ---- a character ----------------------------------------------------------------------------------

void MainAnimationPlayableController::Init() {
  // The order matters: the key maps are filled from the sync data and assigned to sub-controllers
  // by list position, so both must be in place first. No graph is built here; CreatePlayableGraph
  // belongs after this call, when the first clip's address is known.
  InitAnimData();
  InitSubPlayableControllers();
  InitAnimKeyDic();
}

void MainAnimationPlayableController::InitAnimData() {
  // Without the component, animData keeps the value it had; if that is null, InitAnimKeyDic leaves
  // the maps alone.
  if (auto* sync = GetComponent<AnimationPreview::AnimationSyncData>()) animData = sync->data;
}

void MainAnimationPlayableController::InitSubPlayableControllers() {
  subPlayableControllers.clear();
  // Active objects only, in hierarchy order: an inactive "Variant" is not a sub-controller.
  for (Engine::Animator* a : GetComponentsInChildren<Engine::Animator>(false)) {
    Engine::GameObject* go = a->gameObject();
    // The search also returns this object's own animator, which the main controller plays itself.
    // The name test is case-sensitive and matches anywhere, so "HairVariant01" passes and
    // "variant" does not.
    if (go == gameObject() || go->name().find("Variant") == std::string::npos) continue;
    // An existing controller is reused, so repeating the initialisation does not stack a second
    // one on the same child.
    auto* sub = go->GetComponent<AnimationPlayableController>();
    if (!sub) sub = &go->AddComponent<AnimationPlayableController>();
    Engine::Handle<AnimationPlayableController> h(sub);
    bool listed = false;
    // A controller must be listed once, because its position selects the animation state it plays;
    // a duplicate would shift every controller after it by one state.
    for (const auto& s : subPlayableControllers) listed = listed || s == h;
    if (!listed) subPlayableControllers.push_back(h);
  }
}

void MainAnimationPlayableController::ClearAnimKeyDic() {
  // The map is emptied in place rather than replaced, because a built graph's behaviour holds the
  // same object.
  animKeyDic->clear();
  animNameDic.clear();
  for (const auto& h : subPlayableControllers)
    if (auto* sub = h.Get()) {
      sub->animKeyDic->clear();
      sub->animNameDic.clear();
    }
}

void MainAnimationPlayableController::InitAnimKeyDic() {
  if (!animData) return;
  ClearAnimKeyDic();
  for (const auto& layer : animData->animLayers) {
    // The position i ties three things together: the state, the entry of clipStates, and the
    // controller that plays it. State 0 belongs to this controller and state i to sub-controller i
    // - 1, so state 2 reads clipStates[2] and fills subPlayableControllers[1].
    for (std::size_t i = 0; i < layer.animStates.size(); ++i) {
      const auto& state = layer.animStates[i];
      const std::string where = "layer \"" + layer.layerName + "\", state " + std::to_string(i);
      if (i >= animData->clipStates.size()) {
        Engine::Debug::LogWarning("Animation sync data " + animData->name() + ": " + where + " has no clip states; skipped");
        continue;
      }
      const auto& infos = animData->clipStates[i].clipInfos;
      // The size is cast to int so that a negative index is compared as a signed number. With 3
      // clip infos, indexes 0 to 2 pass, while -1 and 3 are skipped with a warning.
      if (state.curClipStatesIndex < 0 || state.curClipStatesIndex >= static_cast<int>(infos.size())) {
        Engine::Debug::LogWarning("Animation sync data " + animData->name() + ": " + where + " names clip " +
                                  std::to_string(state.curClipStatesIndex) + " of " + std::to_string(infos.size()) + "; skipped");
        continue;
      }
      AnimationPlayableController* target = this;
      if (i > 0) {
        // A position beyond the list and a handle whose controller no longer exists both end as
        // null and are reported the same way.
        target = i - 1 < subPlayableControllers.size() ? subPlayableControllers[i - 1].Get() : nullptr;
        if (!target) {
          Engine::Debug::LogWarning("Animation sync data " + animData->name() + ": " + where +
                                    " has no sub-controller on '" + name() + "'; skipped");
          continue;
        }
      }
      const auto& clip = infos[static_cast<std::size_t>(state.curClipStatesIndex)];
      target->animKeyDic->set(clip.clipName, clip.clipPath);
      // Together the two maps form the path used by Play: layer name to clip name here, then clip
      // name to address in the map above.
      target->animNameDic.set(layer.layerName, clip.clipName);
    }
  }
}

void MainAnimationPlayableController::ClearSubPlayableControllers() {
  // The list is moved to a local first, so the member is already empty while the components are
  // being destroyed and nothing running then can iterate it.
  auto subs = std::move(subPlayableControllers);
  subPlayableControllers.clear();
  for (const auto& h : subs)
    if (auto* sub = h.Get(); sub && sub != this) Engine::Object::DestroyImmediate(sub);
}

void MainAnimationPlayableController::OnDestroy() {
  RemoveGraph();
  ClearSubPlayableControllers();
}

void MainAnimationPlayableController::CreatePlayableGraph() {
  AnimationPlayableController::CreatePlayableGraph();
  // Each sub-controller gets its own graph on its own animator; handles that have become null are
  // passed over.
  for (const auto& h : subPlayableControllers)
    if (auto* sub = h.Get()) sub->CreatePlayableGraph();
}

bool MainAnimationPlayableController::Play(const std::string& layerName) {
  const std::string* clip = animNameDic.find(layerName);
  if (!clip || clip->empty()) {
    Engine::Debug::LogWarning("播放动画失败, 找不到动画层:" + layerName);
    return false;
  }
  PlayClipAnimation(*clip);
  for (const auto& h : subPlayableControllers) {
    auto* sub = h.Get();
    if (!sub) continue;
    const std::string* own = sub->animNameDic.find(layerName);
    // A sub-controller without this layer keeps whatever it was playing, and the remaining ones
    // are still switched.
    if (!own || own->empty()) {
      Engine::Debug::LogWarning("播放动画失败, 找不到动画层:" + layerName);
      continue;
    }
    sub->PlayClipAnimation(*own);
  }
  // The result only says that the main controller knows the layer; a missing layer on a
  // sub-controller or a clip that fails to load does not change it.
  return true;
}

std::string MainAnimationPlayableController::GetClipNameByLayerName(const std::string& layerName) const {
  if (const std::string* clip = animNameDic.find(layerName)) return *clip;
  throw Engine::ArgumentException("No animation layer \"" + layerName + "\" on '" + name() + "'", "layerName");
}

std::optional<std::string> MainAnimationPlayableController::GetLayerNameByClipName(const std::string& clipName) const {
  // Several layers may use the same clip; the first one in map order wins.
  for (const auto& [layer, clip] : animNameDic)
    if (clip == clipName) return layer;
  return std::nullopt;
}

std::optional<std::string> MainAnimationPlayableController::GetDefaultAnimationLayerName() const {
  if (animNameDic.empty()) return std::nullopt;
  // The default is the first layer whose state 0 was accepted by InitAnimKeyDic, since skipped
  // states never enter this map.
  return animNameDic.at(0).first;
}

}  // namespace Lumeko::Modules::AnimationPlayable
