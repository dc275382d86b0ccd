// Awaitables that resume a coroutine on the main loop: frame phases, game or real seconds, a delay on
// the steady clock, the next drain, and hops between the main loop and the worker pool.
//
// Invariants:
//  - Every awaiter here except SwitchToWorker resumes on the main thread. Awaited from another thread,
//    the wait is set up on the main loop first (via MainLoop::Post).
//  - Frame waits count from the moment the wait is set up: NextFrame resumes at the next Update signal,
//    EndOfFrame at the next EndOfFrame signal, FixedStep at the next fixed step.
//  - Seconds / SecondsRealtime compare MainLoop::ScaledTime / RealTime, checked at each Update signal;
//    they always wait at least one frame.
//  - Delay measures the steady clock and checks it, and its token, at each Update signal; zero or less
//    completes at once. A cancelled token ends the wait with OperationCanceledException.
#pragma once

#include <chrono>
#include <coroutine>

#include "Platform/Async/CancellationToken.h"
#include "Platform/Async/MainLoop.h"

namespace Engine::Async {

class PhaseAwaiter {
 public:
  explicit PhaseAwaiter(FramePhase phase) : phase_(phase) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> frame) const;
  void await_resume() const noexcept {}

 private:
  FramePhase phase_;
};

class TimeAwaiter {
 public:
  TimeAwaiter(double seconds, bool realtime) : seconds_(seconds), realtime_(realtime) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> frame) const;
  void await_resume() const noexcept {}

 private:
  double seconds_;
  bool realtime_;
};

class DelayAwaiter {
 public:
  DelayAwaiter(std::chrono::milliseconds delay, CancellationToken token)
      : delay_(delay), token_(std::move(token)) {}
  bool await_ready();
  void await_suspend(std::coroutine_handle<> frame);
  void await_resume() const;  // throws OperationCanceledException when the token ended the wait

 private:
  std::chrono::milliseconds delay_;
  CancellationToken token_;
  bool canceled_ = false;
};

// Resumes at the next MainLoop::Drain.
class YieldAwaiter {
 public:
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> frame) const;
  void await_resume() const noexcept {}
};

// Does not suspend when already on the main thread; otherwise resumes at the next Drain.
class MainLoopSwitch {
 public:
  bool await_ready() const noexcept { return MainLoop::Instance().IsMainThread(); }
  void await_suspend(std::coroutine_handle<> frame) const;
  void await_resume() const noexcept {}
};

// Does not suspend when already on a pool worker; otherwise resumes on the worker pool.
class WorkerSwitch {
 public:
  bool await_ready() const noexcept;
  void await_suspend(std::coroutine_handle<> frame) const;
  void await_resume() const noexcept {}
};

inline PhaseAwaiter NextFrame() { return PhaseAwaiter(FramePhase::Update); }
inline PhaseAwaiter EndOfFrame() { return PhaseAwaiter(FramePhase::EndOfFrame); }
inline PhaseAwaiter FixedStep() { return PhaseAwaiter(FramePhase::FixedStep); }
inline TimeAwaiter Seconds(double seconds) { return TimeAwaiter(seconds, false); }
inline TimeAwaiter SecondsRealtime(double seconds) { return TimeAwaiter(seconds, true); }
inline DelayAwaiter Delay(std::chrono::milliseconds delay, CancellationToken token = {}) {
  return DelayAwaiter(delay, std::move(token));
}
inline YieldAwaiter Yield() { return {}; }
inline MainLoopSwitch SwitchToMainLoop() { return {}; }
inline WorkerSwitch SwitchToWorker() { return {}; }

}  // namespace Engine::Async
