/*
 * Builds tweens and sprite sequences that call back into delegates. The To overloads share Make,
 * except the quaternion one, whose end value has a different type from its start. Both
 * DOFrameAnimation overloads share Frames, which queues one swap callback and one pause per frame.
 * Everything the callbacks need is captured by copy, because they run after the building call has
 * returned. SequenceExtension ties a sequence to an object through a destroy listener, and the
 * caller needs that listener again to unbind.
 */
#include "GameEngine/Framework/Scripts/ExtensionMethods/DoTweenExtension.h"

#include <functional>
#include <stdexcept>

#include "Platform/Core/Handle.h"

namespace Lumeko::Framework::ExtensionMethods {
namespace {

template <class T>
TW::Tweener Make(T start, T end, float duration, DoTweenExtension::Setter<T> setter, DoTweenExtension::Callback complete) {
  // An empty setter is skipped at each update, so such a tween still runs its time and can serve
  // as a plain delay before complete.
  auto t = TW::TweenEngine::To<T>([start] { return start; }, [setter](T v) { if (setter) setter(v); }, end, duration);
  if (complete) t.OnComplete([complete] { complete(); });
  return t;
}

int Clamp(int v, int lo, int hi) {  // the low bound wins when the range is empty, as the frames expect
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

template <class Target>
TW::Sequence Frames(Target& target, const std::vector<std::shared_ptr<Engine::Sprite>>& sprites, float duration,
                    int start, int end) {
  int count = static_cast<int>(sprites.size());
  // This must come before the clamp, which would turn -1 into 0 and end on the first frame.
  if (end == -1) end = count - 1;
  // With 4 sprites, an end of 9 becomes 3 and a start of -2 becomes 0.
  end = Clamp(end, 0, count - 1);
  start = Clamp(start, 0, count - 1);
  // Frames can run backwards: start 3 and end 1 give step -1, stop 0 and frames 3, 2, 1. Equal
  // ends give step 1 and a single frame.
  int step = start > end ? -1 : 1;
  int stop = end + step;
  float interval = duration / static_cast<float>(std::abs(stop - start) + 1);
  TW::Sequence seq = TW::TweenEngine::CreateSequence();
  // The callbacks hold a handle instead of the reference, since the target may be gone when a
  // frame plays; the swap is then skipped.
  Engine::Handle<Target> handle(&target);
  for (int i = start; i != stop; i += step) {
    // The range check runs when the frame plays, not when the sequence is built. An empty list
    // clamps both ends to 0, so one frame is queued and its callback throws.
    seq.AppendCallback([handle, sprites, i] {
      if (i < 0 || i >= static_cast<int>(sprites.size()))
        throw std::out_of_range("DOFrameAnimation: frame " + std::to_string(i) + " is outside the " +
                                std::to_string(sprites.size()) + " sprites");
      if (Target* t = handle.Get()) t->SetSprite(sprites[static_cast<std::size_t>(i)]);
    });
    seq.AppendInterval(interval);
  }
  return seq;
}

}  // namespace

TW::Tweener DoTweenExtension::To(float s, float e, float d, Setter<float> set, Callback c) { return Make(s, e, d, set, c); }
TW::Tweener DoTweenExtension::To(Engine::Color s, Engine::Color e, float d, Setter<Engine::Color> set, Callback c) {
  return Make(s, e, d, set, c);
}
TW::Tweener DoTweenExtension::To(Engine::Vector3 s, Engine::Vector3 e, float d, Setter<Engine::Vector3> set, Callback c) {
  return Make(s, e, d, set, c);
}
TW::Tweener DoTweenExtension::To(Engine::Rect s, Engine::Rect e, float d, Setter<Engine::Rect> set, Callback c) {
  return Make(s, e, d, set, c);
}
TW::Tweener DoTweenExtension::To(Engine::RectOffset s, Engine::RectOffset e, float d, Setter<Engine::RectOffset> set,
                                 Callback c) {
  return Make(s, e, d, set, c);
}
TW::Tweener DoTweenExtension::To(Engine::Quaternion s, Engine::Vector3 e, float d, Setter<Engine::Quaternion> set,
                                 Callback c) {
  // The end is given as Euler angles, so this goes through ToEuler and repeats the empty-delegate
  // checks of Make.
  auto t = TW::TweenEngine::ToEuler([s] { return s; }, [set](Engine::Quaternion q) { if (set) set(q); }, e, d);
  if (c) t.OnComplete([c] { c(); });
  return t;
}

TW::Sequence DoTweenExtension::DOFrameAnimation(Engine::SpriteRenderer& target,
                                                const std::vector<std::shared_ptr<Engine::Sprite>>& sprites,
                                                float duration, int start, int end) {
  return Frames(target, sprites, duration, start, end);
}
TW::Sequence DoTweenExtension::DOFrameAnimation(Engine::UI::Image& target,
                                                const std::vector<std::shared_ptr<Engine::Sprite>>& sprites,
                                                float duration, int start, int end) {
  return Frames(target, sprites, duration, start, end);
}

Action SequenceExtension::BindGameObject(TW::Sequence sequence, Engine::GameObject* go) {
  // False kills the sequence where it stands, without completing it.
  Action listener([sequence]() mutable { sequence.Kill(false); });
  GameObjectExtension::HandleOnDestroyEvent(go, listener);
  return listener;
}

// Only the listener is removed; the sequence itself is left as it is.
void SequenceExtension::UnBindGameObject(TW::Sequence, Engine::GameObject* go, const Action& listener) {
  GameObjectExtension::UnHandleOnDestroyEvent(go, listener);
}

}  // namespace Lumeko::Framework::ExtensionMethods
