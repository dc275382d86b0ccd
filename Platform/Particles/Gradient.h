// A colour over 0..1: colour keys and alpha keys, each list sorted by time, blended linearly between
// neighbouring keys and held before the first and after the last. No keys: white, opaque.
#pragma once

#include <vector>

#include "Platform/Core/Color.h"

namespace Engine {

struct GradientColorKey {
  Color color = Color::white();
  float time = 0;
};

struct GradientAlphaKey {
  float alpha = 1;
  float time = 0;
};

class Gradient {
 public:
  // Keys are sorted by time here; times are clamped to 0..1.
  void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
  const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
  const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }
  Color Evaluate(float time) const;

 private:
  std::vector<GradientColorKey> colorKeys_;
  std::vector<GradientAlphaKey> alphaKeys_;
};

}  // namespace Engine
