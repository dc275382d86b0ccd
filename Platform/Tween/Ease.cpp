/*
 * Turns linear tween progress into eased progress. Evaluate settles the two ends itself, then
 * picks a curve for what lies between. Most curves are written once in their accelerating form,
 * and Out and InOut mirror that form to get the decelerating and two-sided ones; the bounce is
 * written decelerating and mirrored the other way. No state is kept between calls, and the back
 * and elastic curves leave the 0 to 1 range on their way.
 */
#include "Platform/Tween/Ease.h"

#include <cmath>
#include <numbers>

namespace Engine::Tweening {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;

// Four parabolas that meet at height 1, with low points 0, 0.75, 0.9375 and 0.984375. At t = 2 / d
// the second arc is 0.5 / d from its centre, so 0.25 + 0.75 = 1.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
  if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

float InOut(float (*in)(float), float t) { return t < 0.5f ? in(t * 2) / 2 : 1 - in((1 - t) * 2) / 2; }
float InSine(float t) { return 1 - std::cos(t * kPi / 2); }
float InQuad(float t) { return t * t; }
float InCubic(float t) { return t * t * t; }
float InQuart(float t) { return t * t * t * t; }
float InQuint(float t) { return t * t * t * t * t; }
// Without the zero case the curve would start at 2^-10, about 0.001.
float InExpo(float t) { return t == 0 ? 0 : std::pow(2.0f, 10 * t - 10); }
float InCirc(float t) { return 1 - std::sqrt(1 - t * t); }
// Pulls back before moving on: at t = 0.5 the result is about -0.088, so setters receive values
// outside the start-to-end span.
float InBack(float t) { return (kBack + 1) * t * t * t - kBack * t * t; }
float InElastic(float t) {
  if (t == 0 || t == 1) return t;
  return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
}
float InBounce(float t) { return 1 - OutBounce(1 - t); }
float Out(float (*in)(float), float t) { return 1 - in(1 - t); }

}  // namespace

float Evaluate(Ease ease, float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  switch (ease) {
    case Ease::Unset: return Out(InQuad, t);
    case Ease::Linear: return t;
    case Ease::InSine: return InSine(t);
    case Ease::OutSine: return Out(InSine, t);
    case Ease::InOutSine: return InOut(InSine, t);
    case Ease::InQuad: return InQuad(t);
    case Ease::OutQuad: return Out(InQuad, t);
    case Ease::InOutQuad: return InOut(InQuad, t);
    case Ease::InCubic: return InCubic(t);
    case Ease::OutCubic: return Out(InCubic, t);
    case Ease::InOutCubic: return InOut(InCubic, t);
    case Ease::InQuart: return InQuart(t);
    case Ease::OutQuart: return Out(InQuart, t);
    case Ease::InOutQuart: return InOut(InQuart, t);
    case Ease::InQuint: return InQuint(t);
    case Ease::OutQuint: return Out(InQuint, t);
    case Ease::InOutQuint: return InOut(InQuint, t);
    case Ease::InExpo: return InExpo(t);
    case Ease::OutExpo: return Out(InExpo, t);
    case Ease::InOutExpo: return InOut(InExpo, t);
    case Ease::InCirc: return InCirc(t);
    case Ease::OutCirc: return Out(InCirc, t);
    case Ease::InOutCirc: return InOut(InCirc, t);
    case Ease::InElastic: return InElastic(t);
    case Ease::OutElastic: return Out(InElastic, t);
    case Ease::InOutElastic: return InOut(InElastic, t);
    case Ease::InBack: return InBack(t);
    case Ease::OutBack: return Out(InBack, t);
    case Ease::InOutBack: return InOut(InBack, t);
    case Ease::InBounce: return InBounce(t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return InOut(InBounce, t);
  }
  // Reached only for a value that is no named enumerator; it moves linearly.
  return t;
}

}  // namespace Engine::Tweening
