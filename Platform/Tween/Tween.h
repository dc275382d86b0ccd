// Handles to tweens and sequences: an index and a generation, so a handle to a killed tween is inert.
//
// Every operation on a dead handle does nothing and returns a neutral value (IsActive() is false);
// a listener holding a handle can never reach a tween that was killed and its slot reused.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Platform/Core/Object.h"
#include "Platform/Tween/Ease.h"

namespace Engine::Tweening {

class Tween {
 public:
  Tween() = default;

  bool IsActive() const;
  bool IsPlaying() const;
  bool IsComplete() const;
  TweenType Type() const;
  float Duration(bool includeLoops = true) const;  // without the delay; -1 loops give infinity
  float Elapsed() const;  // inside the current loop
  int CompletedLoops() const;

  Tween& Play();
  Tween& Pause();
  Tween& Restart();
  // Jumps to the end: the final value is set, pending sequence callbacks fire, OnComplete runs.
  void Complete();
  // Completes first when asked; then OnKill runs and the handle goes dead.
  void Kill(bool complete = false);

  Tween& SetId(std::string id);
  Tween& SetId(int id);
  const std::string* StringId() const;  // nullptr when none
  const int* IntId() const;
  Tween& SetEase(Ease ease);
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);  // -1: without end
  Tween& SetDelay(float seconds);
  // Runs on unscaled time when independent.
  Tween& SetUpdate(bool independentUpdate);
  Tween& SetAutoKill(bool autoKill);
  Tween& OnComplete(std::function<void()> fn);
  Tween& OnUpdate(std::function<void()> fn);
  Tween& OnKill(std::function<void()> fn);
  Tween& OnStart(std::function<void()> fn);
  // The tween is killed (without completing) at the first tick after `target` is destroyed: quietly in
  // safe mode, else with a warning. Null unlinks.
  Tween& SetLink(const Object* target);

  std::uint32_t index() const { return index_; }
  std::uint32_t generation() const { return gen_; }
  friend bool operator==(const Tween& a, const Tween& b) { return a.index_ == b.index_ && a.gen_ == b.gen_; }

 protected:
  friend class TweenEngine;
  friend class Sequence;
  Tween(std::uint32_t index, std::uint32_t gen) : index_(index), gen_(gen) {}
  std::uint32_t index_ = 0;
  std::uint32_t gen_ = 0;  // 0 is never a live generation
};

// A tween from a getter to an end value through a setter.
class Tweener : public Tween {
 public:
  Tweener() = default;

 private:
  friend class TweenEngine;
  using Tween::Tween;
};

// A timeline of tweens, callbacks and intervals.
class Sequence : public Tween {
 public:
  Sequence() = default;

  Sequence& Append(const Tween& t);
  Sequence& Join(const Tween& t);  // at the start of the last appended item
  Sequence& Insert(float at, const Tween& t);
  Sequence& AppendCallback(std::function<void()> fn);
  Sequence& InsertCallback(float at, std::function<void()> fn);
  Sequence& AppendInterval(float seconds);
  Sequence& PrependInterval(float seconds);

 private:
  friend class TweenEngine;
  using Tween::Tween;
};

}  // namespace Engine::Tweening
