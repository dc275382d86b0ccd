// A particle value that is a constant, a random pick between two constants, a curve over a normalized
// time, or a random blend of two curves; curves are scaled by `curveMultiplier`.
//
// Evaluate(time, lerp): `time` is 0..1 (a particle's age over its lifetime, or the system's time over its
// duration), `lerp` the particle's own random 0..1 that picks between the two ends. A particle keeps one
// lerp per module, so its value moves along its curve instead of jumping each frame.
#pragma once

#include "Platform/Core/AnimationCurve.h"

namespace Engine {

enum class ParticleSystemCurveMode { Constant = 0, Curve = 1, TwoCurves = 2, TwoConstants = 3 };

struct MinMaxCurve {
  ParticleSystemCurveMode mode = ParticleSystemCurveMode::Constant;
  float constantMin = 0;
  float constantMax = 0;  // the constant of Constant mode
  float curveMultiplier = 1;
  AnimationCurve curveMin;
  AnimationCurve curveMax;  // the curve of Curve mode

  MinMaxCurve() = default;
  MinMaxCurve(float constant) : constantMax(constant) {}  // NOLINT: a number converts, as scripts expect
  MinMaxCurve(float min, float max) : mode(ParticleSystemCurveMode::TwoConstants), constantMin(min), constantMax(max) {}
  MinMaxCurve(float multiplier, AnimationCurve curve)
      : mode(ParticleSystemCurveMode::Curve), curveMultiplier(multiplier), curveMax(std::move(curve)) {}
  MinMaxCurve(float multiplier, AnimationCurve min, AnimationCurve max)
      : mode(ParticleSystemCurveMode::TwoCurves), curveMultiplier(multiplier), curveMin(std::move(min)), curveMax(std::move(max)) {}

  float constant() const { return constantMax; }
  void SetConstant(float v) { constantMax = v; }

  float Evaluate(float time, float lerp = 1) const {
    switch (mode) {
      case ParticleSystemCurveMode::Constant: return constantMax;
      case ParticleSystemCurveMode::TwoConstants: return constantMin + (constantMax - constantMin) * lerp;
      case ParticleSystemCurveMode::Curve: return curveMax.Evaluate(time) * curveMultiplier;
      case ParticleSystemCurveMode::TwoCurves: {
        float a = curveMin.Evaluate(time), b = curveMax.Evaluate(time);
        return (a + (b - a) * lerp) * curveMultiplier;
      }
    }
    return constantMax;
  }
};

}  // namespace Engine
