// A float curve of keys in time order. Between two keys the value follows the cubic Hermite spline of
// their values and tangents (the out tangent of the left key, the in tangent of the right one); a segment
// whose two tangents are its chord's slope is the straight line between its keys, evaluated as one, so
// linear curves (animation clips') give exact values. Before the first key and after the last it holds
// their values; an infinite tangent holds the left value (a step). No keys: 0. One key: its value.
#pragma once

#include <vector>

#include "Platform/Reflection/TypeBuilder.h"

namespace Engine {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
  constexpr Keyframe() = default;
  constexpr Keyframe(float t, float v) : time(t), value(v) {}
  constexpr Keyframe(float t, float v, float in, float out) : time(t), value(v), inTangent(in), outTangent(out) {}
  bool operator==(const Keyframe&) const = default;
};
LUMEKO_REFLECTABLE(Keyframe);

struct AnimationCurve {
  std::vector<Keyframe> keys;  // in time order: the constructor, SetKeys and AddKey keep it

  AnimationCurve() = default;
  // The keys sorted by time (equal times keep their order), tangents as given.
  explicit AnimationCurve(std::vector<Keyframe> keys);
  // The straight lines through `points` (sorted by time): each key's tangents are its segments' slopes.
  static AnimationCurve Linear(std::vector<Keyframe> points);
  // A straight line from (timeStart, valueStart) to (timeEnd, valueEnd).
  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);

  void SetKeys(std::vector<Keyframe> sorted);
  // Adds a key in time order; returns its index.
  int AddKey(Keyframe key);
  int length() const { return static_cast<int>(keys.size()); }
  float Evaluate(float time) const;
};
LUMEKO_REFLECTABLE(AnimationCurve);

}  // namespace Engine
