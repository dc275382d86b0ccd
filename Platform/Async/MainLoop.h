// The main-loop executor: work posted from any thread, and one-shot callbacks tied to frame phases.
//
// Invariants:
//  - One main thread, bound once by the frame loop (or a test) with BindToCurrentThread.
//  - Post is safe from any thread; posted work runs on the main thread at the next Drain, in posting
//    order. Work posted while a Drain runs waits for the next Drain, so a frame always ends.
//  - Schedule (main thread only) queues a callback for the next Signal of its phase; callbacks queued
//    while their phase is being signalled wait for the next signal of that phase.
//  - A callback that throws is caught and logged as an exception entry; the others still run.
//  - The frame loop reports the clock with SetTime before it signals a frame; seconds-awaiters read it.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Engine::Async {

enum class FramePhase {
  FixedStep,   // after each fixed step's component callbacks
  Update,      // after the frame's Update callbacks (a "next frame" wait resumes here)
  EndOfFrame,  // after late update and end-of-frame work
};

class MainLoop {
 public:
  static MainLoop& Instance();

  void BindToCurrentThread();
  bool IsMainThread() const;

  void Post(std::function<void()> work);
  // Runs the work posted before this call; returns how many ran.
  std::size_t Drain();
  std::size_t PendingPosts() const;

  void Schedule(FramePhase phase, std::function<void()> callback);
  void Signal(FramePhase phase);

  void SetTime(double scaledTime, double realTime, long long frameCount);
  double ScaledTime() const { return scaledTime_; }
  double RealTime() const { return realTime_; }
  long long FrameCount() const { return frameCount_; }

  // Drops every queued post and phase callback (tests start each case clean). Dropping them may free
  // suspended coroutines, whose destructors may queue more; those are dropped too.
  void Reset();

 private:
  MainLoop() = default;
  static void RunGuarded(std::function<void()>& fn);

  mutable std::mutex postMutex_;
  std::vector<std::function<void()>> posted_;
  std::vector<std::function<void()>> phases_[3];
  std::atomic<std::thread::id> mainThread_{};
  double scaledTime_ = 0, realTime_ = 0;
  long long frameCount_ = 0;
};

}  // namespace Engine::Async
