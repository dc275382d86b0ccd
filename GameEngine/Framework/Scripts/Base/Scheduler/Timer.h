// One scheduled task of the frame scheduler.
//
// repetTimes: 1 once, n > 1 n times, -1 forever (delay is then also the period); 0 and values below -1
// fire once. A finite timer does not reload its delay between firings: after the first firing it fires
// at each following tick until its count is used up.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>

namespace Lumeko::Framework::Schedulers {

class Scheduler;

class Timer {
 public:
  Timer(float delay, std::int16_t repetTimes, std::function<void()> task)
      : delay(delay), repetTimes(repetTimes), residueTime(delay), residueRepetTimes(repetTimes), task(std::move(task)) {}

  float delay;
  std::int16_t repetTimes;
  float residueTime;
  std::int32_t residueRepetTimes;
  std::function<void()> task;

  // Reloads both counters; the timer's place in the list is not touched.
  void ResetTime() {
    residueTime = delay;
    residueRepetTimes = repetTimes;
  }
  // True while the timer is in the scheduler's list ("has its list node").
  bool IsListed() const { return !node_.expired(); }

 private:
  friend class Scheduler;
  struct Node;
  std::weak_ptr<Node> node_;  // the list owns its nodes; a node owns its timer
};

}  // namespace Lumeko::Framework::Schedulers
