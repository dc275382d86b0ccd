// A particle colour: one colour, a random blend of two, a gradient over a normalized time, or a random
// blend of two gradients. Evaluate(time, lerp) as MinMaxCurve's.
#pragma once

#include "Platform/Particles/Gradient.h"

namespace Engine {

enum class ParticleSystemGradientMode { Color = 0, Gradient = 1, TwoColors = 2, TwoGradients = 3 };

struct MinMaxGradient {
  ParticleSystemGradientMode mode = ParticleSystemGradientMode::Color;
  Color colorMin = Color::white();
  Color colorMax = Color::white();  // the colour of Color mode
  Gradient gradientMin;
  Gradient gradientMax;  // the gradient of Gradient mode

  MinMaxGradient() = default;
  MinMaxGradient(Color c) : colorMax(c) {}  // NOLINT: a colour converts, as scripts expect
  MinMaxGradient(Color min, Color max) : mode(ParticleSystemGradientMode::TwoColors), colorMin(min), colorMax(max) {}
  MinMaxGradient(Gradient g) : mode(ParticleSystemGradientMode::Gradient), gradientMax(std::move(g)) {}  // NOLINT

  Color color() const { return colorMax; }
  void SetColor(Color c) { colorMax = c; }

  Color Evaluate(float time, float lerp = 1) const {
    switch (mode) {
      case ParticleSystemGradientMode::Color: return colorMax;
      case ParticleSystemGradientMode::TwoColors: return Color::Lerp(colorMin, colorMax, lerp);
      case ParticleSystemGradientMode::Gradient: return gradientMax.Evaluate(time);
      case ParticleSystemGradientMode::TwoGradients:
        return Color::Lerp(gradientMin.Evaluate(time), gradientMax.Evaluate(time), lerp);
    }
    return colorMax;
  }
};

}  // namespace Engine
