// Main-loop awaiters: frame-phase waits, polled time waits and thread hops.
#include "Platform/Async/Awaiters.h"

#include <functional>

#include "Platform/Async/OperationCanceledException.h"
#include "Platform/Async/Task.h"
#include "Platform/Async/WorkerPool.h"

namespace Engine::Async {

namespace {

using detail::ResumeHandle;

// Runs `start` on the main thread: now when already there, otherwise at the next Drain.
void OnMainThread(std::function<void()> start) {
  MainLoop& loop = MainLoop::Instance();
  if (loop.IsMainThread()) {
    start();
  } else {
    loop.Post(std::move(start));
  }
}

// Checks `done` at every Update signal and resumes once it holds. The scheduled callback is the only
// owner of the frame, so dropping it (MainLoop::Reset) frees the frame.
void ResumeWhen(std::function<bool()> done, ResumeHandle resume) {
  MainLoop::Instance().Schedule(FramePhase::Update, [done = std::move(done), resume]() mutable {
    if (done()) {
      resume();
    } else {
      ResumeWhen(std::move(done), std::move(resume));
    }
  });
}

}  // namespace

void PhaseAwaiter::await_suspend(std::coroutine_handle<> frame) const {
  OnMainThread([phase = phase_, resume = ResumeHandle(frame)] { MainLoop::Instance().Schedule(phase, resume); });
}

void TimeAwaiter::await_suspend(std::coroutine_handle<> frame) const {
  OnMainThread([seconds = seconds_, realtime = realtime_, resume = ResumeHandle(frame)] {
    MainLoop& loop = MainLoop::Instance();
    double now = realtime ? loop.RealTime() : loop.ScaledTime();
    double until = now + seconds;
    ResumeWhen(
        [until, realtime] {
          MainLoop& l = MainLoop::Instance();
          return (realtime ? l.RealTime() : l.ScaledTime()) >= until;
        },
        resume);
  });
}

bool DelayAwaiter::await_ready() {
  canceled_ = token_.IsCancellationRequested();
  return canceled_ || delay_.count() <= 0;
}

void DelayAwaiter::await_suspend(std::coroutine_handle<> frame) {
  auto until = std::chrono::steady_clock::now() + delay_;
  // The frame outlives the callbacks that own it, so they may write the awaiter's flag.
  OnMainThread([this, until, resume = ResumeHandle(frame)] {
    ResumeWhen(
        [this, until] {
          if (token_.IsCancellationRequested()) canceled_ = true;
          return canceled_ || std::chrono::steady_clock::now() >= until;
        },
        resume);
  });
}

void DelayAwaiter::await_resume() const {
  if (canceled_) throw OperationCanceledException(token_);
}

void YieldAwaiter::await_suspend(std::coroutine_handle<> frame) const {
  MainLoop::Instance().Post(ResumeHandle(frame));
}

void MainLoopSwitch::await_suspend(std::coroutine_handle<> frame) const {
  MainLoop::Instance().Post(ResumeHandle(frame));
}

bool WorkerSwitch::await_ready() const noexcept { return WorkerPool::IsWorkerThread(); }

void WorkerSwitch::await_suspend(std::coroutine_handle<> frame) const {
  WorkerPool::Instance().Enqueue(ResumeHandle(frame));
}

}  // namespace Engine::Async
