// The frame scheduler's pass and timer list.
#include "GameEngine/Framework/Scripts/Base/Scheduler/Scheduler.h"

#include <exception>

#include "Platform/Core/Time.h"
#include "Platform/Log/Debug.h"

namespace Lumeko::Framework::Schedulers {

// A list entry. A timer stopped mid-walk loses its node at once (it reads as unlisted) but the entry
// stays in the list, marked dead, until the walk ends: no stop or restart can invalidate the walk.
struct Timer::Node {
  std::shared_ptr<Timer> timer;
  bool alive = true;
};

std::uint64_t Scheduler::AddUpdateEvent(std::function<void()> callback) {
  auto next = std::make_shared<std::vector<Subscriber>>(*subscribers_);
  std::uint64_t id = nextSubscriber_++;
  next->push_back({id, std::make_shared<std::function<void()>>(std::move(callback))});
  subscribers_ = std::move(next);
  return id;
}

void Scheduler::RemoveUpdateEvent(std::uint64_t id) {
  auto next = std::make_shared<std::vector<Subscriber>>(*subscribers_);
  std::erase_if(*next, [id](const Subscriber& s) { return s.id == id; });
  subscribers_ = std::move(next);
}

std::shared_ptr<Timer> Scheduler::Wait(float delay, std::int16_t repeatTimes, std::function<void()> task) {
  auto timer = std::make_shared<Timer>(delay, repeatTimes, std::move(task));
  auto node = std::make_shared<Timer::Node>();
  node->timer = timer;
  timer->node_ = node;
  timers_.push_back(node);
  return timer;
}

void Scheduler::Stop(const std::shared_ptr<Timer>& timer) {
  if (!timer) return;
  auto node = timer->node_.lock();
  if (!node) return;
  timer->node_.reset();
  node->alive = false;
  if (walking_ == 0) std::erase(timers_, node);
}

void Scheduler::ReStart(const std::shared_ptr<Timer>& timer) {
  if (!timer) return;
  timer->ResetTime();
  if (timer->IsListed()) return;
  auto node = std::make_shared<Timer::Node>();
  node->timer = timer;
  timer->node_ = node;
  timers_.push_back(node);
}

std::size_t Scheduler::TimerCount() const {
  std::size_t n = 0;
  for (auto& node : timers_) n += node->alive ? 1 : 0;
  return n;
}

bool Scheduler::TickTimer(Timer& timer, float dt) {
  timer.residueTime -= dt;
  if (timer.residueTime > 0) return false;
  if (timer.task) {
    try {
      timer.task();
    } catch (...) {
      Engine::Debug::LogError(Engine::ExceptionText(std::current_exception()));
    }
  }
  if (timer.repetTimes >= 1) return --timer.residueRepetTimes <= 0;
  if (timer.repetTimes == -1) {
    timer.residueTime = timer.delay;
    return false;
  }
  return true;
}

void Scheduler::Tick(float dt) {
  // The snapshot keeps the subscriber list of this pass alive whatever the subscribers change.
  auto subscribers = subscribers_;
  for (auto& s : *subscribers) (*s.fn)();

  if (timers_.empty()) return;
  ++walking_;
  struct WalkEnd {
    Scheduler& s;
    ~WalkEnd() {
      if (--s.walking_ == 0) std::erase_if(s.timers_, [](auto& n) { return !n->alive; });
    }
  } end{*this};
  for (auto it = timers_.begin(); it != timers_.end();) {
    auto next = std::next(it);
    std::shared_ptr<Timer::Node> node = *it;  // held: the task may stop or restart its own timer
    if (node->alive) {
      std::shared_ptr<Timer> timer = node->timer;
      bool finished = TickTimer(*timer, dt);
      if (finished && timer->node_.lock() == node) {
        timer->node_.reset();
        node->alive = false;
      }
    }
    it = next;
  }
}

void Scheduler::Update() { Tick(Engine::Time::deltaTime()); }

}  // namespace Lumeko::Framework::Schedulers
