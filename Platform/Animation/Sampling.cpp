// Sampling clips onto objects and firing clip events on the animated object's components.
#include <algorithm>
#include <cmath>

#include "Platform/Animation/AnimationInternals.h"
#include "Platform/Animation/SpriteTarget.h"
#include "Platform/Assets/Sprite.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Log/Debug.h"
#include "Platform/Reflection/MemberInfo.h"
#include "Platform/UI/Graphic.h"

namespace Engine::Animation::detail {

// Turns elapsed playback time into poses and clip event calls. A time is first mapped into the
// clip: 5 seconds into a 2 second clip samples at 1 when it loops and at 2 when it holds.
// Pose::Add then gathers weighted curve values from one or more clips, and Pose::Apply writes
// their averages to the objects and empties the pose. FireEvents works separately on the unwrapped
// time span, picks the events passed and hands each to Dispatch, which calls the matching methods
// by reflection.
double SampleTime(const AnimationClip& clip, double elapsed) {
  double length = clip.length();
  if (length <= 0 || elapsed <= 0) return 0;
  return clip.isLooping() ? std::fmod(elapsed, length) : std::min(elapsed, length);
}

// ---- poses ----------------------------------------------------------------------------------------

namespace {
// An empty path means the root itself. Add skips a curve whose path finds nothing, so the clip's
// other curves still play.
Transform* Resolve(GameObject& root, const std::string& path) {
  return path.empty() ? root.transform() : root.transform()->Find(path);
}
}  // namespace

void Pose::Add(GameObject& root, const AnimationClip& clip, double sampleTime, float weight) {
  if (!(weight > 0)) return;
  auto t = static_cast<float>(sampleTime);
  for (const CurveBinding& c : clip.curves()) {
    Transform* target = Resolve(root, c.path);
    if (!target) continue;
    // One channel per object and property, so clips that animate the same property meet here and
    // are averaged in Apply.
    Channel& ch = channels_[{target->GetInstanceID(), static_cast<int>(c.property)}];
    ch.target = target;
    ch.sum += static_cast<double>(weight) * c.curve.Evaluate(t);
    ch.weight += weight;
  }
  const auto& sprites = clip.spriteCurves();
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    const SpriteCurve& sc = sprites[i];
    if (sc.keys.empty()) continue;
    Transform* target = Resolve(root, sc.path);
    if (!target) continue;
    // Stepped: the last key at or before the time (the first before any).
    std::size_t k = 0;
    while (k + 1 < sc.keys.size() && sc.keys[k + 1].time <= t) ++k;
    // Sprites cannot be averaged, so the heaviest clip wins; on equal weights the one added first
    // stays.
    SpriteChoice& choice = sprites_[target->gameObject()->GetInstanceID()];
    if (weight > choice.weight) {
      choice.weight = weight;
      choice.target = target->gameObject();
      choice.sprite = clip.SpriteAt(i, k);
    }
  }
}

void Pose::Apply() {
  // Channels of one object are adjacent (keyed by object first), so each object is written once.
  for (auto it = channels_.begin(); it != channels_.end();) {
    InstanceId id = it->first.first;
    Transform* t = it->second.target.Get();
    Vector3 pos{}, euler{}, scale{};
    // Starts from the present values, so axes without a curve are written back unchanged when a
    // neighbouring axis is animated.
    if (t) {
      pos = t->localPosition();
      euler = t->localEulerAngles();
      scale = t->localScale();
    }
    bool movePos = false, moveRot = false, moveScale = false;
    auto* renderer = t ? t->gameObject()->GetComponent<SpriteRenderer>() : nullptr;
    for (; it != channels_.end() && it->first.first == id; ++it) {
      // The iterator must still move past the channels of a destroyed object, hence a skip inside
      // the loop and not an early exit.
      if (!t || it->second.weight <= 0) continue;
      // Dividing by the total weight makes weights relative. Value 4 at 0.25 and value 8 at 0.75
      // give 7, while value 4 at 0.25 alone gives the full 4.
      auto v = static_cast<float>(it->second.sum / it->second.weight);
      switch (static_cast<AnimatedProperty>(it->first.second)) {
        case AnimatedProperty::PositionX: pos.x = v; movePos = true; break;
        case AnimatedProperty::PositionY: pos.y = v; movePos = true; break;
        case AnimatedProperty::PositionZ: pos.z = v; movePos = true; break;
        case AnimatedProperty::EulerX: euler.x = v; moveRot = true; break;
        case AnimatedProperty::EulerY: euler.y = v; moveRot = true; break;
        case AnimatedProperty::EulerZ: euler.z = v; moveRot = true; break;
        case AnimatedProperty::ScaleX: scale.x = v; moveScale = true; break;
        case AnimatedProperty::ScaleY: scale.y = v; moveScale = true; break;
        case AnimatedProperty::ScaleZ: scale.z = v; moveScale = true; break;
        case AnimatedProperty::ColorR: if (renderer) renderer->color.r = v; break;
        case AnimatedProperty::ColorG: if (renderer) renderer->color.g = v; break;
        case AnimatedProperty::ColorB: if (renderer) renderer->color.b = v; break;
        case AnimatedProperty::ColorA: if (renderer) renderer->color.a = v; break;
      }
    }
    // The flags are set only when the transform exists, so t is not null in these calls.
    if (movePos) t->SetLocalPosition(pos);
    if (moveRot) t->SetLocalEulerAngles(euler);
    if (moveScale) t->SetLocalScale(scale);
  }
  for (auto& [id, choice] : sprites_)
    if (GameObject* go = choice.target.Get(); go && choice.sprite) ShowSprite(*go, choice.sprite);
  channels_.clear();
  sprites_.clear();
}

// ---- events ---------------------------------------------------------------------------------------

namespace {

namespace R = Reflection;

// The receiving method of a component's registered type: public, by name, taking nothing, a text, a
// number or the event; the first declared that fits.
const R::MethodInfo* Receiver(R::Type type, const std::string& name) {
  for (const R::MethodInfo* m : type.GetMethods(R::Binding::Public | R::Binding::Instance)) {
    if (m->Name() != name) continue;
    const auto& ps = m->Parameters();
    if (ps.empty()) return m;
    if (ps.size() != 1) continue;
    R::Type p = ps[0].type;
    if (p.GetBuiltin() == R::Builtin::String || p == R::TypeOf<AnimationEvent>()) return m;
    // A method with another parameter type is passed over, and the search goes on to later
    // overloads of the name.
    switch (p.GetBuiltin()) {
      case R::Builtin::Single: case R::Builtin::Double: case R::Builtin::Int32: case R::Builtin::Int64: return m;
      default: break;
    }
  }
  return nullptr;
}

// Needs a method with one parameter of a kind Receiver accepts; Dispatch skips it for methods
// without parameters.
R::Value Argument(const R::MethodInfo& m, const AnimationEvent& e) {
  R::Type p = m.Parameters()[0].type;
  if (p.GetBuiltin() == R::Builtin::String) return R::Value::From(e.stringParameter);
  if (p == R::TypeOf<AnimationEvent>()) return R::Value::From(e);
  // Fractions are cut off, so 2.9 arrives as 2, and a NaN or infinite number arrives as 0.
  if (p.GetBuiltin() == R::Builtin::Int32 || p.GetBuiltin() == R::Builtin::Int64)
    return R::Value::From(static_cast<std::int64_t>(std::isfinite(e.floatParameter) ? e.floatParameter : 0));
  return R::Value::From(e.floatParameter);
}

// Calls the event on every receiving component, in component order; false once the animator is gone.
bool Dispatch(Animator& animator, const AnimationClip& clip, const AnimationEvent& e) {
  Handle<Animator> self(animator);
  GameObject* go = animator.gameObject();
  if (!go) return false;
  // Handles are taken up front because a receiver may add or destroy components: destroyed ones
  // are skipped, and added ones are not called for this event.
  std::vector<Handle<Component>> components;
  for (Component* c : go->GetAllComponents()) components.emplace_back(c);
  int received = 0;
  for (const Handle<Component>& h : components) {
    Component* c = h.Get();
    if (!c) continue;
    R::Value target = R::Value::Ref(*c);
    const R::MethodInfo* m = Receiver(target.GetType(), e.functionName);
    if (!m) continue;
    // Counted before the call, so a receiver that throws does not also cause the warning about a
    // missing one.
    ++received;
    try {
      std::vector<R::Value> args;
      if (!m->Parameters().empty()) args.push_back(Argument(*m, e));
      m->Invoke(target, std::move(args));
    } catch (const std::exception& ex) {
      Debug::LogException(ex);
    }
    // A receiver may have destroyed the animator, in which case the remaining components are not
    // called.
    if (self.IsNull()) return false;
  }
  if (received == 0)
    Debug::LogWarning("AnimationEvent '" + e.functionName + "' on animation '" + clip.name() + "' has no receiver on '" +
                      go->name() + "'");
  return !self.IsNull();
}

}  // namespace

bool FireEvents(Animator& animator, const AnimationClip& clip, double from, double to, bool inclusiveFrom) {
  if (clip.events().empty()) return true;
  const std::vector<AnimationEvent> events = clip.events();  // receivers may change the clip's events
  // Points into the local copy above, which must stay unchanged until the last dispatch.
  std::vector<const AnimationEvent*> due;
  auto collect = [&](double lo, double hi, bool inclusive) {
    for (const AnimationEvent& e : events)
      if ((inclusive ? e.time >= lo : e.time > lo) && e.time <= hi) due.push_back(&e);
  };
  const double length = clip.length();
  // A clip without length has only its start, so just events at 0 can fire, and only when playback
  // starts there.
  if (length <= 0) {
    if (inclusiveFrom) collect(0, 0, true);
  } else if (!clip.isLooping()) {
    // Once both ends lie past the end they clamp to the same value, so the last events do not
    // repeat. With length 2, a step from 1.8 to 2.6 covers up to 2, and the next one covers
    // nothing.
    double a = std::clamp(from, 0.0, length), b = std::clamp(to, 0.0, length);
    if (b > a || (inclusiveFrom && b >= a)) collect(a, b, inclusiveFrom);
  } else if (to > from || inclusiveFrom) {
    // Splits the span into laps. With length 2, going from 1.5 to 2.5 collects after 1.5 up to 2
    // in lap 0, then 0 up to 0.5 in lap 1.
    auto first = static_cast<long long>(std::floor(from / length));
    auto last = static_cast<long long>(std::floor(to / length));
    // One step of many laps fires the events of its last laps only.
    constexpr long long kMaxLaps = 16;
    bool cut = last - first > kMaxLaps;
    // With length 1, a step from 0 to 100 starts at lap 84, and that lap is taken whole.
    if (cut) first = last - kMaxLaps;
    for (long long k = first; k <= last; ++k) {
      double base = static_cast<double>(k) * length;
      bool start = k == first && !cut;
      double lo = start ? from - base : 0, hi = k == last ? to - base : length;
      // Laps after the first include their start, so an event at 0 fires on each wrap.
      bool inclusive = start ? inclusiveFrom : true;
      if (hi > lo || (inclusive && hi >= lo)) collect(lo, hi, inclusive);
    }
  }
  // Dispatch starts only after collecting is done, and stops for good once the animator is gone.
  for (const AnimationEvent* e : due)
    if (!Dispatch(animator, clip, *e)) return false;
  return true;
}

}  // namespace Engine::Animation::detail

// ---- sprites --------------------------------------------------------------------------------------

namespace Engine::Animation {

void ShowSprite(GameObject& target, const std::shared_ptr<Assets::Sprite>& sprite) {
  auto* renderer = target.GetComponent<SpriteRenderer>();
  if (!renderer || !sprite) return;
  // Sets the sprite only when it differs, so a held frame does not call SetSprite again on each
  // step.
  if (renderer->sprite() != sprite) renderer->SetSprite(sprite);
}

}  // namespace Engine::Animation
