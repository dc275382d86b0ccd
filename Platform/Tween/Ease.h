// Ease curves, loop kinds and the other small enumerations of the tween engine.
#pragma once

namespace Engine::Tweening {

enum class Ease {
  Unset, Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
};

enum class LoopType { Restart, Yoyo, Incremental };
enum class LogBehaviour { Default, Verbose, ErrorsOnly };
enum class UpdateType { Normal, Late, Fixed, Manual };
enum class TweenType { Tweener, Sequence, Callback };
enum class AutoPlay { None, AutoPlaySequences, AutoPlayTweeners, All };

// Eased progress for a linear progress t in [0, 1]; Unset eases as the engine's default ease.
float Evaluate(Ease ease, float t);

}  // namespace Engine::Tweening
