/*
 * Builds, edits and samples float curves, and registers keys and curves for reflection. Sampling
 * finds its segment by binary search, so it depends on `keys` being in time order; SetKeys sorts
 * and AddKey inserts in place to keep that true. Linear sorts first and then takes tangents from
 * neighbouring keys, and Evaluate recognises those segments by recomputing the same slope. Code
 * that writes `keys` directly must keep the order itself.
 */
#include "Platform/Core/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include "Platform/Reflection/Reflect.h"

namespace Engine {

namespace {
bool Earlier(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }
float Slope(const Keyframe& a, const Keyframe& b) {
  // Keys at the same time would divide by zero, so they give slope 0. From (0, 1) to (2, 5) the
  // slope is 2.
  float dt = b.time - a.time;
  return dt > 0 ? (b.value - a.value) / dt : 0;
}
}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> k) { SetKeys(std::move(k)); }

AnimationCurve AnimationCurve::Linear(std::vector<Keyframe> points) {
  AnimationCurve curve(std::move(points));
  auto& k = curve.keys;
  for (std::size_t i = 0; i < k.size(); ++i) {
    k[i].inTangent = i > 0 ? Slope(k[i - 1], k[i]) : 0;
    k[i].outTangent = i + 1 < k.size() ? Slope(k[i], k[i + 1]) : 0;
  }
  return curve;
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  return Linear({{timeStart, valueStart}, {timeEnd, valueEnd}});
}

void AnimationCurve::SetKeys(std::vector<Keyframe> sorted) {
  std::stable_sort(sorted.begin(), sorted.end(), Earlier);
  keys = std::move(sorted);
}

int AnimationCurve::AddKey(Keyframe key) {
  // A new key goes after those of equal time: adding time 1 to times 0, 1, 1, 2 returns index 3.
  // The index is taken before the insert, which can invalidate `it`.
  auto it = std::upper_bound(keys.begin(), keys.end(), key, Earlier);
  auto index = it - keys.begin();
  keys.insert(it, key);
  return static_cast<int>(index);
}

float AnimationCurve::Evaluate(float time) const {
  if (keys.empty()) return 0;
  if (time <= keys.front().time || keys.size() == 1) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // The two returns above leave a time strictly inside the curve, so `right` is neither the first
  // key nor the end, and a.time <= time < b.time.
  auto right = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *right;
  const Keyframe& a = *(right - 1);
  float dt = b.time - a.time;
  if (!(dt > 0)) return b.value;
  float t = (time - a.time) / dt;
  // An infinite tangent is a step: hold the left value.
  if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
  float slope = Slope(a, b);
  // Exact comparison works because Linear stored tangents from this same Slope function; the
  // spline formula would add rounding error.
  if (a.outTangent == slope && b.inTangent == slope) return a.value + (b.value - a.value) * t;
  float t2 = t * t, t3 = t2 * t;
  // Tangents are value per unit of time, so dt scales them to the 0..1 range of t. With keys (0,
  // 0) and (2, 4) and zero tangents, time 1 gives t = 0.5 and the value 2.
  return (2 * t3 - 3 * t2 + 1) * a.value + (t3 - 2 * t2 + t) * dt * a.outTangent + (-2 * t3 + 3 * t2) * b.value +
         (t3 - t2) * dt * b.inTangent;
}

LUMEKO_REFLECT(Keyframe) {
  r.Name("Engine.Keyframe").Kind(Reflection::TypeKind::Value).Constructor<>();
  r.Constructor<float, float>().Names("time", "value");
  r.Constructor<float, float, float, float>().Names("time", "value", "inTangent", "outTangent");
  r.Field("time", &Keyframe::time);
  r.Field("value", &Keyframe::value);
  r.Field("inTangent", &Keyframe::inTangent);
  r.Field("outTangent", &Keyframe::outTangent);
}

LUMEKO_REFLECT(AnimationCurve) {
  r.Name("Engine.AnimationCurve").Kind(Reflection::TypeKind::Value).Constructor<>();
  r.Field("keys", &AnimationCurve::keys);
  r.Property("length", &AnimationCurve::length);
  r.Method("AddKey", &AnimationCurve::AddKey);
  r.Method("Evaluate", &AnimationCurve::Evaluate);
  r.StaticMethod("Linear", static_cast<AnimationCurve (*)(float, float, float, float)>(&AnimationCurve::Linear));
}

}  // namespace Engine
