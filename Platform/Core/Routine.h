// Frame routines: generator coroutines that yield wait instructions and are stepped by the frame loop.
//
//   Engine::Routine Blink(Engine::Handle<Engine::GameObject> go) {
//     for (;;) {
//       co_yield Engine::WaitForSeconds{0.5f};
//       if (auto* g = go.Get()) g->SetActive(!g->activeSelf()); else co_return;
//     }
//   }
//   behaviour.StartCoroutine(Blink(obj));
//
// Where a routine resumes (see PlayerLoop.h for the frame order):
//  - Wait::NextFrame, WaitForSeconds (scaled time), WaitForSecondsRealtime (unscaled time): in the frame
//    step after MainLoop's Update phase, never in the frame that yielded.
//  - WaitUntil, WaitWhile, a CustomYieldInstruction: checked once at the yield (no wait when already
//    satisfied), then at that same step of each later frame.
//  - WaitForEndOfFrame: at the end of the current frame (the next one when yielded there).
//  - WaitForFixedUpdate: after the next fixed step.
//  - a nested Routine: runs at once until its first wait; the outer one resumes as soon as it ends.
// Pass state into a routine through its parameters (they live in the coroutine frame); a lambda's
// captures do not outlive the lambda.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <variant>

namespace Engine {

// A wait object of its own: the routine resumes on the first check at which keepWaiting() is false.
class CustomYieldInstruction {
 public:
  virtual ~CustomYieldInstruction() = default;
  virtual bool keepWaiting() = 0;
};

struct Wait {
  enum NextFrameTag { NextFrame };
};
struct WaitForSeconds {
  float seconds;
};
struct WaitForSecondsRealtime {
  float seconds;
};
struct WaitForEndOfFrame {};
struct WaitForFixedUpdate {};
struct WaitUntil {
  std::function<bool()> predicate;
};
struct WaitWhile {
  std::function<bool()> predicate;
};

// A started routine; empty (id 0) when the start was refused.
struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  // What the routine waits for after its latest step.
  using Instruction = std::variant<std::monostate, Wait::NextFrameTag, WaitForSeconds, WaitForSecondsRealtime,
                                   WaitForEndOfFrame, WaitForFixedUpdate, WaitUntil, WaitWhile,
                                   std::shared_ptr<CustomYieldInstruction>, Handle>;

  struct promise_type {
    Instruction instruction;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    std::suspend_always yield_value(Wait::NextFrameTag w) { return set(w); }
    std::suspend_always yield_value(WaitForSeconds w) { return set(w); }
    std::suspend_always yield_value(WaitForSecondsRealtime w) { return set(w); }
    std::suspend_always yield_value(WaitForEndOfFrame w) { return set(w); }
    std::suspend_always yield_value(WaitForFixedUpdate w) { return set(w); }
    std::suspend_always yield_value(WaitUntil w) { return set(std::move(w)); }
    std::suspend_always yield_value(WaitWhile w) { return set(std::move(w)); }
    std::suspend_always yield_value(std::shared_ptr<CustomYieldInstruction> w) { return set(std::move(w)); }
    // A nested routine: its frame is handed to the runner, which owns it from here.
    std::suspend_always yield_value(Routine nested) { return set(nested.Release()); }

   private:
    template <class W>
    std::suspend_always set(W&& w) {
      instruction = std::forward<W>(w);
      return {};
    }
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  bool valid() const { return static_cast<bool>(h_); }
  Handle Release() { return std::exchange(h_, {}); }
  static Routine Adopt(Handle h) { return Routine(h); }

 private:
  explicit Routine(Handle h) : h_(h) {}
  void Reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_{};
};

}  // namespace Engine
