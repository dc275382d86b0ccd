// The tween engine's facade: start-up settings, creating tweens and sequences, kill by id, the frame tick.
//
// The engine ticks itself once per frame, after the frame's Update callbacks (the main loop's Update
// phase), on scaled time, or unscaled time for tweens set independent. Callbacks that throw are logged
// as exceptions and the tick goes on. Main-thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Platform/Core/Color.h"
#include "Platform/Core/Quaternion.h"
#include "Platform/Core/Rect.h"
#include "Platform/Core/Vector2.h"
#include "Platform/Core/Vector3.h"
#include "Platform/Core/Vector4.h"
#include "Platform/Tween/Ease.h"
#include "Platform/Tween/Tween.h"
#include "Platform/UI/RectOffset.h"

namespace Engine::Tweening {

// Two colours tweened together (gradient ends).
struct Color2 {
  Color ca{}, cb{};
  bool operator==(const Color2&) const = default;
};

struct TweenSettings {
  bool recycleTweens = false;
  bool safeMode = true;
  LogBehaviour logBehaviour = LogBehaviour::ErrorsOnly;
  Ease defaultEaseType = Ease::OutQuad;
  bool defaultAutoKill = true;
  LoopType defaultLoopType = LoopType::Restart;
  bool defaultTimeScaleIndependent = false;
};

class TweenEngine {
 public:
  // Start-up: recycling, safe mode and log behaviour (unset values keep the current ones).
  static void Init(bool recycleAllByDefault, bool useSafeMode, LogBehaviour logBehaviour);
  static TweenSettings& Settings();
  static void SetDefaultEaseType(Ease ease) { Settings().defaultEaseType = ease; }
  static void SetDefaultAutoKill(bool v) { Settings().defaultAutoKill = v; }
  static void SetLogBehaviour(LogBehaviour v) { Settings().logBehaviour = v; }

  template <class T>
  static Tweener To(std::function<T()> getter, std::function<void(T)> setter, T endValue, float duration);
  // A rotation tween whose end is given as Euler angles (degrees).
  static Tweener ToEuler(std::function<Quaternion()> getter, std::function<void(Quaternion)> setter,
                         Vector3 endEuler, float duration);
  static Sequence CreateSequence();
  // A one-shot timer: calls `fn` after `delay` seconds.
  static Tween DelayedCall(float delay, std::function<void()> fn, bool ignoreTimeScale = true);

  // Kill every top-level tween with that id (completing it first when asked); returns how many.
  static int Kill(const std::string& id, bool complete = false);
  static int Kill(int id, bool complete = false);
  static int KillAll(bool complete = false);
  // Kills everything without callbacks and restores the default settings.
  static void Clear(bool destroy = false);
  static int TotalActiveTweens();
  static int TotalPlayingTweens();

  // One tick; normally called by the frame loop.
  static void Update(float deltaTime, float unscaledDeltaTime);

 private:
  friend class Tween;
  friend class Sequence;
  using Apply = std::function<void(float eased, int loopIndex, bool toEnd)>;
  static Tweener NewTweener(std::function<void()> captureStart, Apply apply, float duration);
};

namespace detail {
template <class T>
T Lerp(const T& a, const T& b, float t) { return a + (b - a) * t; }
template <>
inline int Lerp(const int& a, const int& b, float t) {
  float v = static_cast<float>(a) + static_cast<float>(b - a) * t;
  return static_cast<int>(v >= 0 ? v + 0.5f : v - 0.5f);
}
template <>
inline double Lerp(const double& a, const double& b, float t) { return a + (b - a) * static_cast<double>(t); }
template <>
inline Color2 Lerp(const Color2& a, const Color2& b, float t) { return {Lerp(a.ca, b.ca, t), Lerp(a.cb, b.cb, t)}; }
template <>
inline Rect Lerp(const Rect& a, const Rect& b, float t) {
  return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.width, b.width, t), Lerp(a.height, b.height, t)};
}
template <>
inline RectOffset Lerp(const RectOffset& a, const RectOffset& b, float t) {
  return {Lerp(a.left, b.left, t), Lerp(a.right, b.right, t), Lerp(a.top, b.top, t), Lerp(a.bottom, b.bottom, t)};
}
Quaternion Slerp(Quaternion a, Quaternion b, float t);
template <>
inline Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) { return Slerp(a, b, t); }

// Incremental loops add the whole change once per finished loop.
template <class T>
T Incremented(const T& from, const T& to, int k) { return Lerp(from, to, static_cast<float>(k)); }
template <>
inline Quaternion Incremented(const Quaternion& from, const Quaternion&, int) { return from; }
}  // namespace detail

template <class T>
Tweener TweenEngine::To(std::function<T()> getter, std::function<void(T)> setter, T endValue, float duration) {
  auto from = std::make_shared<T>();
  auto get = std::make_shared<std::function<T()>>(std::move(getter));
  auto set = std::make_shared<std::function<void(T)>>(std::move(setter));
  return NewTweener([from, get] { if (*get) *from = (*get)(); },
                    [from, set, endValue](float e, int k, bool toEnd) {
                      if (!*set) return;
                      T base = k > 0 ? detail::Incremented(*from, endValue, k) : *from;
                      T end = k > 0 ? detail::Incremented(*from, endValue, k + 1) : endValue;
                      (*set)(toEnd ? end : detail::Lerp(base, end, e));
                    },
                    duration);
}

// The value types scripts and the extension methods tween: their To is compiled once, in TweenEngine.cpp,
// instead of in every file that starts such a tween.
#define LUMEKO_TWEEN_VALUE_TYPES(X) \
  X(float) X(double) X(int) X(Vector2) X(Vector3) X(Vector4) X(Color) X(Color2) X(Quaternion) X(Rect) X(RectOffset)
#define LUMEKO_TWEEN_EXTERN_TO(T) \
  extern template Tweener TweenEngine::To<T>(std::function<T()>, std::function<void(T)>, T, float);
LUMEKO_TWEEN_VALUE_TYPES(LUMEKO_TWEEN_EXTERN_TO)
#undef LUMEKO_TWEEN_EXTERN_TO

}  // namespace Engine::Tweening
