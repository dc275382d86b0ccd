// Gradient keys and their blend.
#include "Platform/Particles/Gradient.h"

#include <algorithm>

namespace Engine {

namespace {

template <class Key>
void Sort(std::vector<Key>& keys) {
  // Clamping comes before sorting, so keys at 1 and 1.5 both land on 1 and count as equal.
  for (Key& k : keys) k.time = std::clamp(k.time, 0.0f, 1.0f);
  // Stable, so keys sharing a time keep the caller's order: red then blue at 0.5 blends towards
  // red below 0.5 and starts from blue at 0.5.
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

// Index of the first key after `time`, and the blend towards it from the one before.
template <class Key>
std::size_t Upper(const std::vector<Key>& keys, float time) {
  // With keys at 0, 0.5 and 1, time 0.5 gives 2 and time 1 gives 3, the list's size.
  return static_cast<std::size_t>(std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; }) - keys.begin());
}

}  // namespace

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
  Sort(colorKeys);
  Sort(alphaKeys);
  colorKeys_ = std::move(colorKeys);
  alphaKeys_ = std::move(alphaKeys);
}

Color Gradient::Evaluate(float time) const {
  Color c = Color::white();
  if (!colorKeys_.empty()) {
    std::size_t i = Upper(colorKeys_, time);
    if (i == 0) c = colorKeys_.front().color;
    else if (i == colorKeys_.size()) c = colorKeys_.back().color;
    else {
      const auto &a = colorKeys_[i - 1], &b = colorKeys_[i];
      c = Color::Lerp(a.color, b.color, b.time > a.time ? (time - a.time) / (b.time - a.time) : 1);
    }
  }
  float alpha = 1;
  if (!alphaKeys_.empty()) {
    std::size_t i = Upper(alphaKeys_, time);
    if (i == 0) alpha = alphaKeys_.front().alpha;
    else if (i == alphaKeys_.size()) alpha = alphaKeys_.back().alpha;
    else {
      const auto &a = alphaKeys_[i - 1], &b = alphaKeys_[i];
      // From alpha 1 at 0.2 to 0 at 0.6, time 0.3 gives f = 0.25 and alpha 0.75.
      float f = b.time > a.time ? (time - a.time) / (b.time - a.time) : 1;
      alpha = a.alpha + (b.alpha - a.alpha) * f;
    }
  }
  // Replaces whatever alpha the colour keys carried, even when there are no alpha keys.
  c.a = alpha;
  return c;
}

}  // namespace Engine
