// A float curve of Hermite keys: between two keys the value follows the cubic Hermite spline of their
// values and tangents (the out tangent of the left key, the in tangent of the right one); before the
// first key and after the last it holds their values. No keys: 0. One key: its value.
#pragma once

#include <vector>

#include "Platform/Reflection/TypeBuilder.h"

namespace Engine {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};
LUMEKO_REFLECTABLE(Keyframe);

struct AnimationCurve {
  std::vector<Keyframe> keys;  // in time order

  float Evaluate(float time) const;
  // A straight line from (timeStart, valueStart) to (timeEnd, valueEnd).
  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
};
LUMEKO_REFLECTABLE(AnimationCurve);

}  // namespace Engine
