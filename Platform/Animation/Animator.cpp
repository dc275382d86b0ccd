// Animators: controller states per layer, the animation step, state and clip information.
#include "Platform/Animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "Platform/Animation/AnimationInternals.h"
#include "Platform/Animation/Playables.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/PlayerLoop.h"
#include "Platform/Core/Time.h"
#include "Platform/Log/Debug.h"

namespace Engine {

namespace Animation::detail {
namespace {
// Keeps the list of enabled animators and advances them once per animation step. Constructing an
// animator registers the step, and enabling or disabling it edits the list. StepAll then moves
// each listed animator that no playing graph drives, and steps the graphs last. Within an animator
// each layer holds a state index and an elapsed time in seconds, set by StartLayer and advanced by
// Step, which samples the clip and then fires its events. Event receivers can destroy animators or
// swap controllers, so handles are checked again after they run.
std::vector<Handle<Animator>>& Enabled() {
  static std::vector<Handle<Animator>> list;
  return list;
}
}  // namespace

void EnsureStep() {
  static bool done = false;
  if (done) return;
  done = true;
  PlayerLoop::SetStep(PlayerLoop::Step::Animation, [] { Animator::StepAll(Time::deltaTime(), Time::unscaledDeltaTime()); });
}

void AddEnabled(Animator& a) { Enabled().emplace_back(&a); }
void RemoveEnabled(Animator& a) {
  auto& list = Enabled();
  list.erase(std::remove(list.begin(), list.end(), Handle<Animator>(&a)), list.end());
}
// Drops handles of destroyed animators, then returns a copy, so receivers may enable or disable
// animators while StepAll walks it. One enabled during the walk waits for the next step.
std::vector<Handle<Animator>> EnabledAnimators() {
  auto& list = Enabled();
  list.erase(std::remove_if(list.begin(), list.end(), [](const Handle<Animator>& h) { return h.IsNull(); }), list.end());
  return list;
}
}  // namespace Animation::detail

namespace AD = Animation::detail;

// Accepts the bare state name or the layer and state joined by a dot, such as "Base.Run".
bool AnimatorStateInfo::IsName(const std::string& name) const {
  int h = Animator::StringToHash(name);
  return h == shortNameHash || h == fullPathHash;
}

int Animator::StringToHash(const std::string& name) {
  std::uint32_t h = 2166136261u;  // FNV-1a: stable across runs and builds
  // Bytes are read as unsigned so that non-ASCII names hash the same on every platform; the
  // product wraps at 32 bits, and the returned int may be negative.
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return static_cast<int>(h);
}

Animator::Animator() { AD::EnsureStep(); }
Animator::~Animator() = default;

void Animator::OnEnable() { AD::AddEnabled(*this); }
// Only the list entry goes; the layers keep their state and elapsed time, so enabling again
// resumes where the animator stopped.
void Animator::OnDisable() { AD::RemoveEnabled(*this); }

// Every layer restarts in its first state, even when the same controller is set again. Null leaves
// no layers.
void Animator::SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller) {
  controller_ = std::move(controller);
  layers_.clear();
  if (!controller_) return;
  layers_.resize(controller_->layers().size());
  for (std::size_t l = 0; l < layers_.size(); ++l) StartLayer(static_cast<int>(l), 0, 0);
}

int Animator::layerCount() const { return static_cast<int>(layers_.size()); }

std::string Animator::GetLayerName(int layer) const {
  if (!controller_ || layer < 0 || layer >= layerCount()) return {};
  return controller_->layers()[static_cast<std::size_t>(layer)].name;
}

int Animator::GetLayerIndex(const std::string& name) const {
  for (int l = 0; l < layerCount(); ++l)
    if (GetLayerName(l) == name) return l;
  return -1;
}

// Turns a fraction of the clip into seconds: 0.5 of a 2 second clip gives 1. Values above 1 are
// kept, negative or non-finite ones become 0, and a state without a clip starts at 0. The caller
// must pass valid indexes and have a controller set.
void Animator::StartLayer(int layer, int state, float normalizedTime) {
  LayerState& ls = layers_[static_cast<std::size_t>(layer)];
  ls.state = state;
  auto clip = controller_->ClipOf(layer, state);
  double length = clip ? clip->length() : 0;
  double n = std::isfinite(normalizedTime) ? std::max(0.0f, normalizedTime) : 0.0;
  ls.elapsed = n * length;
  ls.pending = true;
}

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
  if (!controller_) {
    Debug::LogWarning("Animator on '" + name() + "' has no controller to play \"" + stateName + "\" from");
    return;
  }
  int state = -1;
  // A negative layer means the first layer that has the state; layer is then set to it. If none
  // has it, layer stays negative and the warning names no layer.
  if (layer < 0) {
    for (int l = 0; l < layerCount() && state < 0; ++l)
      if ((state = controller_->FindState(l, stateName)) >= 0) layer = l;
  } else {
    state = controller_->FindState(layer, stateName);
  }
  if (state < 0) {
    Debug::LogWarning("Animator on '" + name() + "': no state \"" + stateName + "\"" +
                      (layer >= 0 ? " in layer " + std::to_string(layer) : std::string()));
    return;
  }
  StartLayer(layer, state, normalizedTime);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  AnimatorStateInfo info;
  if (!controller_ || layer < 0 || layer >= layerCount()) return info;
  const LayerState& ls = layers_[static_cast<std::size_t>(layer)];
  if (ls.state < 0) return info;
  const auto& l = controller_->layers()[static_cast<std::size_t>(layer)];
  const auto& s = l.states[static_cast<std::size_t>(ls.state)];
  auto clip = controller_->ClipOf(layer, ls.state);
  info.shortNameHash = StringToHash(s.name);
  info.fullPathHash = StringToHash(l.name + "." + s.name);
  info.length = clip ? clip->length() : 0;
  // Not wrapped: 3 seconds into a 2 second clip gives 1.5, so the whole part counts finished
  // loops.
  info.normalizedTime = info.length > 0 ? static_cast<float>(ls.elapsed / info.length) : 0;
  info.speed = s.speed;
  info.loop = clip && clip->isLooping();
  return info;
}

std::vector<AnimatorClipInfo> Animator::GetCurrentAnimatorClipInfo(int layer) const {
  std::vector<AnimatorClipInfo> out;
  // For layer 0, clips fed by a graph take precedence over the controller's state.
  if (layer == 0 && AD::GraphClipInfos(*this, out)) return out;
  if (!controller_ || layer < 0 || layer >= layerCount()) return out;
  const LayerState& ls = layers_[static_cast<std::size_t>(layer)];
  if (auto clip = ls.state >= 0 ? controller_->ClipOf(layer, ls.state) : nullptr) out.push_back({clip, 1.0f});
  return out;
}

void Animator::Step(float deltaTime) {
  Handle<Animator> self(this);
  // Holds the controller for the whole step, since an event receiver may replace controller_ while
  // its layers are still in use here.
  auto controller = controller_;
  if (!controller || !gameObject()) return;
  for (std::size_t l = 0; l < layers_.size(); ++l) {
    LayerState& ls = layers_[l];
    if (ls.state < 0) continue;
    int state = ls.state;
    auto clip = controller->ClipOf(static_cast<int>(l), state);
    const float stateSpeed = controller->layers()[l].states[static_cast<std::size_t>(state)].speed;
    double from = ls.elapsed, to = from;
    bool inclusive = false;
    // The first step after a start shows the starting time without advancing. Only a start at 0
    // includes events lying exactly on it; otherwise an event at time 0 would be missed.
    if (ls.pending) {
      ls.pending = false;
      inclusive = from == 0;
    } else {
      // The speeds multiply: at 0.5 s, a delta of 0.1 with animator speed 2 and state speed 1.5
      // gives 0.8. Negative speeds run backwards and stop at 0.
      to = std::max(0.0, from + static_cast<double>(deltaTime) * speed_ * stateSpeed);
    }
    // Stored before events fire, so receivers read the new time and a Play they make is not
    // overwritten.
    ls.elapsed = to;
    if (!clip) continue;
    AD::Pose pose;
    pose.Add(*gameObject(), *clip, AD::SampleTime(*clip, to), 1.0f);
    pose.Apply();
    // The handle is tested before any member is read again, because a receiver may have destroyed
    // this animator.
    if (!AD::FireEvents(*this, *clip, from, to, inclusive) || self.IsNull()) return;
    // A receiver may have changed the controller or played another state.
    if (controller_ != controller || l >= layers_.size()) return;
  }
}

void Animator::StepAll(float deltaTime, float unscaledDeltaTime) {
  std::unordered_set<InstanceId> driven;
  // Collected before any animator steps, so one driven by a graph is not also posed by its
  // controller.
  AD::CollectDriven(driven);
  // Each handle is resolved and its enabled state checked at its turn, as events of an earlier
  // animator may have destroyed or disabled it.
  for (const Handle<Animator>& h : AD::EnabledAnimators())
    if (Animator* a = h.Get(); a && a->isActiveAndEnabled() && !driven.count(a->GetInstanceID())) a->Step(deltaTime);
  AD::StepGraphs(deltaTime, unscaledDeltaTime);
}

}  // namespace Engine
