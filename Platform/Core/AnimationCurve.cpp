#include "Platform/Core/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include "Platform/Reflection/Reflect.h"

namespace Engine {

float AnimationCurve::Evaluate(float time) const {
  if (keys.empty()) return 0;
  if (time <= keys.front().time || keys.size() == 1) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  auto right = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *right;
  const Keyframe& a = *(right - 1);
  float dt = b.time - a.time;
  if (!(dt > 0)) return b.value;
  float t = (time - a.time) / dt;
  float t2 = t * t, t3 = t2 * t;
  // An infinite tangent is a step: hold the left value.
  if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
  return (2 * t3 - 3 * t2 + 1) * a.value + (t3 - 2 * t2 + t) * dt * a.outTangent + (-2 * t3 + 3 * t2) * b.value +
         (t3 - t2) * dt * b.inTangent;
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  float slope = timeEnd != timeStart ? (valueEnd - valueStart) / (timeEnd - timeStart) : 0;
  return AnimationCurve{{{timeStart, valueStart, 0, slope}, {timeEnd, valueEnd, slope, 0}}};
}

LUMEKO_REFLECT(Keyframe) {
  r.Name("Engine.Keyframe").Kind(Reflection::TypeKind::Value).Constructor<>();
  r.Field("time", &Keyframe::time);
  r.Field("value", &Keyframe::value);
  r.Field("inTangent", &Keyframe::inTangent);
  r.Field("outTangent", &Keyframe::outTangent);
}

LUMEKO_REFLECT(AnimationCurve) {
  r.Name("Engine.AnimationCurve").Kind(Reflection::TypeKind::Value).Constructor<>();
  r.Field("keys", &AnimationCurve::keys);
  r.Method("Evaluate", &AnimationCurve::Evaluate);
  r.StaticMethod("Linear", &AnimationCurve::Linear);
}

}  // namespace Engine
