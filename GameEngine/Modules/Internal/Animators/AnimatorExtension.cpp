// Animator operations for scripts, and the receiver of the events they add.
#include "GameEngine/Modules/Internal/Animators/AnimatorExtension.h"

#include <algorithm>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/SceneManager.h"
#include "Platform/Log/Debug.h"
#include "Platform/Reflection/Reflect.h"

namespace Lumeko::Modules::Animators {

using AnimationPlayable::MainAnimationPlayableController;
using ClipPtr = AnimatorExtension::ClipPtr;

// ---- clips ----------------------------------------------------------------------------------------

std::optional<std::vector<ClipPtr>> AnimatorExtension::GetClips(Engine::Animator& animator) {
  // The playable controller wins as soon as it exists, even if its clip array is empty; the
  // runtime controller is not consulted then. An empty vector means a source without clips, while
  // nullopt means there is no source at all, and GetClip treats the two differently.
  if (auto* main = GetAnimationPlayableController(animator)) return main->animationClipsArray();
  if (const auto& controller = animator.runtimeAnimatorController()) return controller->animationClips();
  return std::nullopt;
}

// Without a clip source this returns null silently; with a source that lacks the name it also logs
// an error. Null entries are skipped, and the first clip of that name wins.
ClipPtr AnimatorExtension::GetClip(Engine::Animator& animator, const std::string& clipName) {
  auto clips = GetClips(animator);
  if (!clips) return nullptr;
  for (const ClipPtr& c : *clips)
    if (c && c->name() == clipName) return c;
  Engine::Debug::LogError("找不到该动画：" + clipName);
  return nullptr;
}

// Searches only what the layer reports at this moment. A clip the animator owns but is not playing
// on that layer is logged as not found, unlike in the overload without a layer.
ClipPtr AnimatorExtension::GetClip(Engine::Animator& animator, const std::string& clipName, int layerIndex) {
  for (const auto& info : animator.GetCurrentAnimatorClipInfo(layerIndex))
    if (info.clip && info.clip->name() == clipName) return info.clip;
  Engine::Debug::LogError("找不到该动画：" + clipName);
  return nullptr;
}

std::vector<Engine::AnimatorClipInfo> AnimatorExtension::GetAnimatorClipInfos(Engine::Animator& animator, int layerIndex) {
  return animator.GetCurrentAnimatorClipInfo(layerIndex);
}

// A missing clip gives 0 and logs nothing, so the result alone does not tell an unknown name from
// a clip of zero length.
float AnimatorExtension::GetAnimationLenghtByName(Engine::Animator& animator, const std::string& name) {
  if (auto clips = GetClips(animator))
    for (const ClipPtr& c : *clips)
      if (c && c->name() == name) return c->length();
  return 0;
}

// When the layer reports several clips at once, the answer is true for the name of each of them.
bool AnimatorExtension::IsPlayAnimation(Engine::Animator& animator, const std::string& animationName, int layerIndex) {
  for (const auto& info : animator.GetCurrentAnimatorClipInfo(layerIndex))
    if (info.clip && info.clip->name() == animationName) return true;
  return false;
}

// The speed of 0 holds the animator at the requested point: progress 0.25 is passed on unchanged,
// and 1.5 becomes 0.999. Only the upper end is limited, so a negative progress goes through as it
// is.
void AnimatorExtension::GotoAndStop(Engine::Animator& animator, const std::string& stateName, float progress, int layer) {
  animator.SetSpeed(0);
  animator.Play(stateName, layer, progress >= 1 ? 0.999f : progress);
}

// The speed is set on the animator and not on the state, so it stays in force for later states.
// With its default of 1 this call also lifts the 0 that GotoAndStop leaves behind.
void AnimatorExtension::GotoAndPlay(Engine::Animator& animator, const std::string& stateName, float progress, int layer,
                                    float speed) {
  animator.SetSpeed(speed);
  animator.Play(stateName, layer, progress >= 1 ? 0.999f : progress);
}

// ---- events ---------------------------------------------------------------------------------------

AnimationEventListener* AnimatorExtension::Listener(Engine::Animator& animator, int times) {
  // One listener per object serves its events of both kinds, and it is added on first use. The
  // animator must be attached to a game object. As the count is shared, a call with times 3
  // followed by one with times 1 leaves 1 for them together.
  auto* listener = animator.GetComponent<AnimationEventListener>();
  if (!listener) listener = &animator.gameObject()->AddComponent<AnimationEventListener>();
  listener->Times = times;  // the last call's count holds for all of the listener's events
  return listener;
}

AnimationEventListener* AnimatorExtension::AddAnimationStartEvent(Engine::Animator& animator, const std::string& clipName,
                                                                  Action action, int times, bool overwriteAction) {
  return AddAnimationEvent(animator, clipName, 0, std::move(action), times, overwriteAction);
}

AnimationEventListener* AnimatorExtension::AddAnimationEndEvent(Engine::Animator& animator, const std::string& clipName,
                                                                Action action, int times, bool overwriteAction) {
  // The clip's length serves as the event time, so a clip of 1.5 seconds gets its event at 1.5.
  return AddAnimationEvent(animator, clipName, GetAnimationLenghtByName(animator, clipName), std::move(action), times,
                           overwriteAction);
}

AnimationEventListener* AnimatorExtension::AddAnimationEvent(Engine::Animator& animator, const std::string& clipName, float time,
                                                             Action action, int times, bool overwriteAction) {
  AnimationEventListener* listener = Listener(animator, times);
  // Overwriting with a null action clears the slot. Without overwriting, a null action leaves the
  // present one alone.
  if (overwriteAction || !listener->Action) {
    listener->Action = std::move(action);
  } else if (action) {
    // The capture moves the old action out of the slot before the new closure is stored there, so
    // the closure never refers to itself. Actions run in the order they were added; a third one
    // wraps the pair made by the first two.
    listener->Action = [first = std::move(listener->Action), second = std::move(action)] {
      first();
      second();
    };
  }
  // The event carries only a function name, which must match the one registered under
  // LUMEKO_REFLECT below. It does not say which action it was added for: a DoAction event runs
  // whatever the slot holds when it fires.
  AddAnimationEvent(animator, clipName, "DoAction", time, {});
  return listener;
}

AnimationEventListener* AnimatorExtension::AddAnimationStartEvent(Engine::Animator& animator, const std::string& clipName,
                                                                  StringAction action, const std::string& stringParameter,
                                                                  int times, bool overwriteAction) {
  return AddAnimationEvent(animator, clipName, 0, std::move(action), stringParameter, times, overwriteAction);
}

AnimationEventListener* AnimatorExtension::AddAnimationEndEvent(Engine::Animator& animator, const std::string& clipName,
                                                                StringAction action, const std::string& stringParameter,
                                                                int times, bool overwriteAction) {
  return AddAnimationEvent(animator, clipName, GetAnimationLenghtByName(animator, clipName), std::move(action),
                           stringParameter, times, overwriteAction);
}

AnimationEventListener* AnimatorExtension::AddAnimationEvent(Engine::Animator& animator, const std::string& clipName, float time,
                                                             StringAction action, const std::string& stringParameter, int times,
                                                             bool overwriteAction) {
  AnimationEventListener* listener = Listener(animator, times);
  // The same replace-or-chain rule as for Action, on a separate slot, so plain and string actions
  // do not displace each other.
  if (overwriteAction || !listener->StringAction) {
    listener->StringAction = std::move(action);
  } else if (action) {
    listener->StringAction = [first = std::move(listener->StringAction), second = std::move(action)](const std::string& s) {
      first(s);
      second(s);
    };
  }
  // The text travels inside the event and returns through DoStringAction, which runs the action
  // only if the text is a JSON object such as {"animationName":"Walk"} naming a clip of this
  // animator.
  AddAnimationEvent(animator, clipName, "DoStringAction", time, stringParameter);
  return listener;
}

void AnimatorExtension::AddAnimationEvent(Engine::Animator& animator, const std::string& clipName,
                                          const std::string& functionName, float time, const std::string& stringParameter) {
  // The clip is a shared object, so an event added to it is seen by everything else that holds the
  // same clip.
  ClipPtr clip = GetClip(animator, clipName);
  if (!clip) return;
  // Scripts can call this overload directly, without a listener ever being constructed, so the
  // scene cleanup is hooked up here as well.
  AnimationEventListener::Subscribe();
  // Keeps the clip alive until a scene unloads. This happens before the duplicate check, so the
  // list can hold the same clip several times.
  AnimationEventListener::clips.push_back(clip);
  if (hasEventInClipNameAndTime(clip, time, functionName)) return;  // the text is not compared
  Engine::AnimationEvent e;
  e.time = time;
  e.functionName = functionName;
  e.stringParameter = stringParameter;
  clip->AddEvent(e);
  // Only events really added here are recorded. One that was on the clip already returned above
  // and therefore survives the cleanup.
  AnimationEventListener::RecordAddedEvent(clip, e);
}

// Times are compared exactly, which suits repeated calls with the same value; 0.5 and 0.5001 count
// as two events.
bool AnimatorExtension::hasEventInClipNameAndTime(const ClipPtr& clip, float eventInTime, const std::string& eventName) {
  if (!clip) return false;
  for (const auto& e : clip->events())
    if (e.time == eventInTime && e.functionName == eventName) return true;
  return false;
}

// Empties the clip's whole event list, including events that were not added through this class.
// Records of added events stay behind, and the cleanup passes over them when it no longer finds
// their event.
void AnimatorExtension::UnSubscription(const ClipPtr& animationClip) {
  if (animationClip) animationClip->SetEvents({});
}

// ---- graphs ---------------------------------------------------------------------------------------

void AnimatorExtension::InitGraph(Engine::Animator& animator) {
  // The controller is added if missing, so null is left only for an animator without a game
  // object.
  if (auto* main = AddAnimationPlayableController(animator)) main->CreatePlayableGraph();
}

// Repeated calls return the existing controller and do not add a second one.
MainAnimationPlayableController* AnimatorExtension::AddAnimationPlayableController(Engine::Animator& animator) {
  if (auto* main = GetAnimationPlayableController(animator)) return main;
  if (!animator.gameObject()) return nullptr;
  return &animator.gameObject()->AddComponent<MainAnimationPlayableController>();
}

MainAnimationPlayableController* AnimatorExtension::GetAnimationPlayableController(Engine::Animator& animator) {
  return animator.GetComponent<MainAnimationPlayableController>();
}

// Starts the main graph first, then those of the sub controllers. The handles may point to
// destroyed objects, whose Get gives null, so these are skipped. Without a playable controller
// nothing happens.
void AnimatorExtension::GraphPlay(Engine::Animator& animator) {
  auto* main = GetAnimationPlayableController(animator);
  if (!main) return;
  main->graph.Play();
  for (const auto& h : main->subPlayableControllers)
    if (auto* sub = h.Get()) sub->graph.Play();
}

void AnimatorExtension::GraphStop(Engine::Animator& animator) {
  auto* main = GetAnimationPlayableController(animator);
  if (!main) return;
  main->graph.Stop();
  for (const auto& h : main->subPlayableControllers)
    if (auto* sub = h.Get()) sub->graph.Stop();
}

// ---- the "DoAction" receiver ----------------------------------------------------------------------

std::vector<ClipPtr> AnimationEventListener::clips;

namespace {
// One event put on a clip at run time, kept so that it can be taken off again. The weak pointer
// means the record does not itself extend the clip's life; the event is a copy, later matched by
// value.
struct AddedEvent {
  std::weak_ptr<Engine::AnimationClip> clip;
  Engine::AnimationEvent event;
};
// A function-local static is built on first use, so callers do not depend on the order in which
// static objects are initialized.
std::vector<AddedEvent>& Added() {
  static std::vector<AddedEvent> added;
  return added;
}
// The id of the current scene-unloaded subscription; 0 means there is none yet.
std::uint64_t& Subscription() {
  static std::uint64_t id = 0;
  return id;
}
}  // namespace

AnimationEventListener::AnimationEventListener() {
  Engine::Reflection::TypeOf<AnimationEventListener>();  // the animation events find its receivers by name
  Subscribe();
}

void AnimationEventListener::Subscribe() {
  // Removing first keeps it to one, also after an engine reset dropped the last one.
  if (Subscription()) Engine::SceneManagement::SceneManager::RemoveSceneUnloaded(Subscription());
  // The scene argument is ignored: the unloading of any scene cleans up the recorded events of all
  // clips.
  Subscription() = Engine::SceneManagement::SceneManager::AddSceneUnloaded([](Engine::SceneManagement::Scene) { OnSceneUnloaded(); });
}

void AnimationEventListener::RecordAddedEvent(const ClipPtr& clip, const Engine::AnimationEvent& e) {
  Added().push_back({clip, e});
}

void AnimationEventListener::OnSceneUnloaded() {
  // The records are taken out first, so the loop works on a list nobody else can change. A
  // moved-from vector has no guaranteed content, hence the clear.
  auto added = std::move(Added());
  Added().clear();
  for (const AddedEvent& a : added) {
    ClipPtr clip = a.clip.lock();
    if (!clip) continue;
    auto events = clip->events();
    // Removes one matching event per record, so an equal event that was there besides it remains.
    // If the event is gone already, the clip is left untouched.
    if (auto it = std::find(events.begin(), events.end(), a.event); it != events.end()) {
      events.erase(it);
      clip->SetEvents(std::move(events));
    }
  }
  clips.clear();
}

void AnimationEventListener::Awake() { _animator = GetComponent<Engine::Animator>(); }

Engine::Animator* AnimationEventListener::animator() {
  // Looks again whenever the handle is null, so this also works before Awake has run or after the
  // Animator was replaced.
  if (_animator.IsNull()) _animator = GetComponent<Engine::Animator>();
  return _animator.Get();
}

// Releases whatever the callbacks captured, and makes a later DoAction or DoStringAction return at
// once.
void AnimationEventListener::OnDestroy() {
  Action = nullptr;
  StringAction = nullptr;
}

void AnimationEventListener::DoAction() {
  if (!Action) return;
  // The callback may destroy this listener or assign a new Action. The local copy keeps the
  // running function alive through both, and the handle tells afterwards whether the members may
  // still be touched.
  Engine::Handle<AnimationEventListener> self(this);
  auto action = Action;
  action();
  if (!self.IsNull()) UseCount();
}

void AnimationEventListener::DoStringAction(const std::string& stringParameter) {
  if (!StringAction) return;
  // The text must be a dictionary whose animationName is a string. Otherwise the callback is
  // skipped and no use is counted.
  auto json = LKJson::DeserializeWithoutWrapperSafeMode(stringParameter);
  const LKJsonObject* name = json.IsDictionary() ? json.Find("animationName") : nullptr;
  if (!name || !name->StringPtr()) return;
  Engine::Animator* a = animator();
  if (!a) return;
  auto owned = AnimatorExtension::GetClips(*a);
  if (!owned) return;
  // The named clip must be among those GetClips gives for this object's animator, so an event
  // whose text names another animator's clip is ignored.
  bool known = std::any_of(owned->begin(), owned->end(), [&](const ClipPtr& c) { return c && c->name() == *name->StringPtr(); });
  if (!known) return;
  Engine::Handle<AnimationEventListener> self(this);
  auto action = StringAction;
  // The callback receives the complete text, not just the clip name.
  action(stringParameter);
  if (!self.IsNull()) UseCount();
}

void AnimationEventListener::UseCount() {
  // Zero or less means no limit, which is what the default of -1 relies on. With Times 2, the
  // first callback leaves 1 and the second reaches 0 and destroys the listener. Nothing may touch
  // the object after that, so callers do this last.
  if (Times <= 0) return;
  if (--Times == 0) Engine::Object::DestroyImmediate(this);
}

LUMEKO_REFLECT(AnimationEventListener) {
  // Animation events find their receiver by these strings, so the method names must stay equal to
  // the function names that AnimatorExtension writes into its events.
  r.Name("Lumeko.Modules.Animators.AnimationEventListener").Base<Engine::ScriptBehaviour>();
  r.Method("Once", &AnimationEventListener::Once);
  r.Method("DoAction", &AnimationEventListener::DoAction);
  r.Method("DoStringAction", &AnimationEventListener::DoStringAction).Names("stringParameter");
}

}  // namespace Lumeko::Modules::Animators
