// Main-loop executor.
#include "Platform/Async/MainLoop.h"

#include <exception>

#include "Platform/Log/Debug.h"

namespace Engine::Async {

// Runs callbacks on one bound thread from two sources: a mutex-guarded post queue emptied by
// Drain, and per-phase lists emptied by Signal. Both pass each callback through RunGuarded, so one
// that throws doesn't stop the rest of its batch. The phase lists and clock values take no lock,
// so they belong to the bound thread.
MainLoop& MainLoop::Instance() {
  static MainLoop* loop = new MainLoop();  // never destroyed: worker threads may post during exit
  return *loop;
}

void MainLoop::BindToCurrentThread() { mainThread_.store(std::this_thread::get_id()); }

bool MainLoop::IsMainThread() const { return std::this_thread::get_id() == mainThread_.load(); }

void MainLoop::Post(std::function<void()> work) {
  std::lock_guard lock(postMutex_);
  posted_.push_back(std::move(work));
}

std::size_t MainLoop::PendingPosts() const {
  std::lock_guard lock(postMutex_);
  return posted_.size();
}

void MainLoop::RunGuarded(std::function<void()>& fn) {
  try {
    fn();
  } catch (...) {
    Debug::LogException(std::current_exception());
  }
}

std::size_t MainLoop::Drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(postMutex_);
    // Swapping under the lock and running after it lets a callback call Post without deadlocking
    // on postMutex_.
    batch.swap(posted_);
  }
  for (auto& fn : batch) RunGuarded(fn);
  return batch.size();
}

void MainLoop::Schedule(FramePhase phase, std::function<void()> callback) {
  phases_[static_cast<int>(phase)].push_back(std::move(callback));
}

void MainLoop::Signal(FramePhase phase) {
  std::vector<std::function<void()>> batch;
  // Emptying the list first keeps the iteration valid when a callback schedules for this same
  // phase.
  batch.swap(phases_[static_cast<int>(phase)]);
  for (auto& fn : batch) RunGuarded(fn);
}

void MainLoop::SetTime(double scaledTime, double realTime, long long frameCount) {
  scaledTime_ = scaledTime;
  realTime_ = realTime;
  frameCount_ = frameCount;
}

void MainLoop::Reset() {
  // Callbacks are destroyed outside the queues, since their destructors may post or schedule.
  for (int round = 0; round < 16; ++round) {
    std::vector<std::function<void()>> dropped;
    {
      std::lock_guard lock(postMutex_);
      dropped.swap(posted_);
    }
    for (auto& p : phases_) {
      for (auto& fn : p) dropped.push_back(std::move(fn));
      p.clear();
    }
    // With one post whose destructor posts another, round 0 drops the first, round 1 the second,
    // and round 2 returns here.
    if (dropped.empty()) return;
  }
}

}  // namespace Engine::Async
