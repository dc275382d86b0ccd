// Tween operations whose callbacks are script functions: tweens from a start value, kill by id, ids on
// any tween, sequences bound to a scene object's lifetime and sprite frame animations.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GameEngine/Framework/Scripts/ExtensionMethods/GameObjectExtension.h"
#include "Platform/Core/Delegate.h"
#include "Platform/Tween/TweenEngine.h"
#include "Platform/UI/Graphic.h"

namespace Lumeko::Framework::ExtensionMethods {

namespace TW = Engine::Tweening;

struct DoTweenExtension {
  template <class T>
  using Setter = Engine::Delegate<void(T)>;
  using Callback = Engine::Delegate<void()>;

  // The getter returns `start`; the setter gets each value; `complete` (may be empty) runs at the end.
  static TW::Tweener To(float start, float end, float duration, Setter<float> setter, Callback complete);
  static TW::Tweener To(Engine::Color start, Engine::Color end, float duration, Setter<Engine::Color> setter,
                        Callback complete);
  static TW::Tweener To(Engine::Vector3 start, Engine::Vector3 end, float duration, Setter<Engine::Vector3> setter,
                        Callback complete);
  static TW::Tweener To(Engine::Rect start, Engine::Rect end, float duration, Setter<Engine::Rect> setter,
                        Callback complete);
  static TW::Tweener To(Engine::RectOffset start, Engine::RectOffset end, float duration,
                        Setter<Engine::RectOffset> setter, Callback complete);
  static TW::Tweener To(Engine::Quaternion start, Engine::Vector3 endEuler, float duration,
                        Setter<Engine::Quaternion> setter, Callback complete);
  static int KillByString(const std::string& id, bool complete) { return TW::TweenEngine::Kill(id, complete); }
  static int KillByInt(int id, bool complete) { return TW::TweenEngine::Kill(id, complete); }

  // On any tween kind: set the id when the tween is alive; returns the tween.
  template <class T>
  static T SetIdByString(T tween, const std::string& id) {
    if (tween.IsActive()) tween.SetId(id);
    return tween;
  }
  template <class T>
  static T SetIdByInt(T tween, int id) {
    if (tween.IsActive()) tween.SetId(id);
    return tween;
  }

  // A sequence of sprite swaps over `duration`, from `start` to `end` (-1: the last); not played here.
  static TW::Sequence DOFrameAnimation(Engine::SpriteRenderer& target,
                                       const std::vector<std::shared_ptr<Engine::Sprite>>& sprites, float duration,
                                       int start = 0, int end = -1);
  static TW::Sequence DOFrameAnimation(Engine::UI::Image& target,
                                       const std::vector<std::shared_ptr<Engine::Sprite>>& sprites, float duration,
                                       int start = 0, int end = -1);
};

struct SequenceExtension {
  // Kills the sequence (without completing it) when the object is destroyed; returns the listener.
  static Action BindGameObject(TW::Sequence sequence, Engine::GameObject* go);
  static void UnBindGameObject(TW::Sequence sequence, Engine::GameObject* go, const Action& listener);
};

}  // namespace Lumeko::Framework::ExtensionMethods
