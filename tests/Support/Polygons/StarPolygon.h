// Random simple polygons for the clipping's oracle tests and its benchmark: star-shaped about their
// centre, one vertex at a random angle in each of n equal sectors (so no gap reaches half a turn, and
// the outline never crosses itself), at a random radius; anticlockwise.
#pragma once

#include <cmath>
#include <random>
#include <vector>

#include "Platform/Core/Vector3.h"

namespace Lumeko::Testing {

inline std::vector<Engine::Vector3> StarPolygon(std::mt19937& rng, int n, float cx, float cy, float rMin, float rMax) {
  std::uniform_real_distribution<float> within(0.05f, 0.95f), radius(rMin, rMax);
  std::vector<Engine::Vector3> p;
  for (int i = 0; i < n; ++i) {
    float a = (static_cast<float>(i) + within(rng)) * 6.2831853f / static_cast<float>(n);
    float r = radius(rng);
    p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return p;
}

}  // namespace Lumeko::Testing
