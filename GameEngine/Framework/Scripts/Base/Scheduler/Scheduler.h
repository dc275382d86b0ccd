// The per-frame scheduler: UpdateEvent subscribers in subscription order, then the timers, ticked with
// the scaled frame time.
//
// Walk rules: subscribers run on the list as it stood when the pass began (one added during the pass
// first runs next frame; one removed during the pass still runs if it comes later). A subscriber's
// failure ends the pass and reaches the engine's callback guard. Timers are walked in list order; a
// timer stopped during the walk is neither ticked nor fired in it and the walk goes on; a timer added
// during the walk is ticked in it unless the walk was at the last timer. A failing task is logged and
// counts as fired. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "GameEngine/Framework/Scripts/Base/Scheduler/Timer.h"
#include "GameEngine/Framework/Scripts/Base/Singletons/MonoSingleton.h"

namespace Lumeko::Framework::Schedulers {

class Scheduler : public Base::Singleton::MonoSingleton<Scheduler> {
 public:
  std::uint64_t AddUpdateEvent(std::function<void()> callback);
  void RemoveUpdateEvent(std::uint64_t id);

  std::shared_ptr<Timer> Wait(float delay, std::int16_t repeatTimes, std::function<void()> task);
  std::shared_ptr<Timer> Wait(float delay, std::function<void()> task) { return Wait(delay, 1, std::move(task)); }
  std::shared_ptr<Timer> Repeat(float delay, std::function<void()> task) { return Wait(delay, -1, std::move(task)); }
  void Stop(const std::shared_ptr<Timer>& timer);
  // Reloads the counters; re-adds the timer at the end when it had left the list.
  void ReStart(const std::shared_ptr<Timer>& timer);

  std::size_t TimerCount() const;

  // One pass with an explicit frame time (the component's Update passes the engine's scaled delta).
  void Tick(float deltaTime);

 protected:
  void Update() override;

 private:
  static bool TickTimer(Timer& timer, float dt);

  struct Subscriber {
    std::uint64_t id;
    std::shared_ptr<std::function<void()>> fn;
  };
  std::shared_ptr<const std::vector<Subscriber>> subscribers_ = std::make_shared<std::vector<Subscriber>>();
  std::uint64_t nextSubscriber_ = 1;
  std::list<std::shared_ptr<Timer::Node>> timers_;
  int walking_ = 0;
};

}  // namespace Lumeko::Framework::Schedulers
