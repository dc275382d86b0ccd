// A curve of one animated number: keyframes sorted by time, evaluated linearly between them and held
// flat before the first and after the last.
#pragma once

#include <vector>

#include "Platform/Reflection/TypeBuilder.h"

namespace Engine {

struct Keyframe {
  float time = 0;
  float value = 0;
  constexpr Keyframe() = default;
  constexpr Keyframe(float t, float v) : time(t), value(v) {}
  bool operator==(const Keyframe&) const = default;
};
LUMEKO_REFLECTABLE(Keyframe);

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);

  const std::vector<Keyframe>& keys() const { return keys_; }
  // Replaces the keys, sorted by time (equal times keep their order).
  void SetKeys(std::vector<Keyframe> keys);
  // Adds a key in time order; returns its index.
  int AddKey(Keyframe key);
  int length() const { return static_cast<int>(keys_.size()); }
  // 0 for a curve without keys.
  float Evaluate(float time) const;

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace Engine
