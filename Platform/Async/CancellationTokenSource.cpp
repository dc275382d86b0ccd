// Cancellation state, callback registrations, linked sources and the timer thread behind CancelAfter.
#include "Platform/Async/CancellationTokenSource.h"

#include <condition_variable>
#include <exception>
#include <list>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "Platform/Async/OperationCanceledException.h"
#include "Platform/Log/Debug.h"

namespace Engine::Async {

namespace detail {

using Clock = std::chrono::steady_clock;

// Shared by a source, its tokens and their registrations. The flag is set once under mutex_, then
// the callbacks are taken off the list one by one and run with no lock held. Register checks the
// flag under the same mutex, so a callback is either queued in time for Cancel to run it or runs
// on the registering thread; none falls in between.
class CancellationState : public std::enable_shared_from_this<CancellationState> {
 public:
  ~CancellationState();

  bool IsCanceled() const { return canceled_.load(std::memory_order_acquire); }

  // Cancels once, recording `by` (this state's own token when null); runs the callbacks on this thread.
  void Cancel(std::shared_ptr<CancellationState> by);
  // Names the direct canceller, not the root: when G cancels P and P's callback cancels C, C
  // reports P's token. The result is empty before cancellation.
  CancellationToken CanceledBy() const {
    std::lock_guard lock(mutex_);
    if (!IsCanceled()) return {};
    return CancellationToken(canceledBy_ ? canceledBy_ : std::const_pointer_cast<CancellationState>(shared_from_this()));
  }

  // 0 when the callback already ran here because the state is cancelled.
  std::uint64_t Register(std::function<void()>& callback);
  void Unregister(std::uint64_t id);

  void Arm(Clock::duration delay);
  void Disarm();
  void Unlink();
  void AddLink(CancellationRegistration link) {
    std::lock_guard lock(mutex_);
    links_.push_back(std::move(link));
  }

  // Timer bookkeeping, guarded by the timer's mutex.
  std::pair<Clock::time_point, std::uint64_t> timerKey{};
  bool timerArmed = false;

 private:
  struct Callback {
    std::uint64_t id;
    std::function<void()> fn;
  };
  mutable std::mutex mutex_;
  std::condition_variable callbackDone_;
  std::atomic<bool> canceled_{false};
  std::shared_ptr<CancellationState> canceledBy_;  // a parent, or null for itself (no self-cycle)
  std::list<Callback> callbacks_;
  // Starts at 1 because 0 is taken: Register returns it when nothing was stored, and runningId_
  // holds it while no callback runs.
  std::uint64_t nextId_ = 1;
  std::uint64_t runningId_ = 0;
  std::thread::id runningThread_{};
  std::vector<CancellationRegistration> links_;
};

namespace {

// One thread serving every armed CancelAfter in deadline order. Stopped at exit; the object itself is
// never destroyed, so sources released during exit can still disarm safely.
class TimerService {
 public:
  static TimerService& Instance() {
    static TimerService* service = new TimerService();
    static struct Stopper {
      ~Stopper() { service->Stop(); }
    } stopper;
    return *service;
  }

  // Arming again replaces the earlier deadline, so a state has at most one entry. The sequence
  // number keeps equal deadlines apart as map keys, in arming order. The notify makes the thread
  // look again, as the new entry may now be the earliest.
  void Arm(const std::shared_ptr<CancellationState>& state, Clock::time_point deadline) {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    if (state->timerArmed) due_.erase(state->timerKey);
    state->timerKey = {deadline, nextSeq_++};
    state->timerArmed = true;
    due_.emplace(state->timerKey, state);
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    wake_.notify_one();
  }

  void Disarm(CancellationState& state) {
    std::lock_guard lock(mutex_);
    if (!state.timerArmed) return;
    due_.erase(state.timerKey);
    state.timerArmed = false;
  }

 private:
  // Joins only after releasing the mutex, because Run needs it to see stopped_ and leave. A
  // callback still running on the timer thread holds up the join until it returns.
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
      due_.clear();
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

  void Run() {
    std::unique_lock lock(mutex_);
    while (!stopped_) {
      if (due_.empty()) {
        wake_.wait(lock);
        continue;
      }
      // The map is sorted by deadline, so the first entry is due next. After every wait the loop
      // starts over, since that entry may have been disarmed or overtaken.
      auto first = due_.begin();
      const Clock::time_point deadline = first->first.first;  // a copy: the entry may go while waiting
      if (Clock::now() < deadline) {
        wake_.wait_until(lock, deadline);
        continue;
      }
      std::shared_ptr<CancellationState> state = first->second.lock();
      due_.erase(first);
      if (!state) continue;
      state->timerArmed = false;
      // Cancel calls Disarm, which locks this same mutex, so keeping it here would deadlock. The
      // state is released before locking again for the same reason: if this was the last owner,
      // its destructor disarms too.
      lock.unlock();
      state->Cancel(nullptr);
      state.reset();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::map<std::pair<Clock::time_point, std::uint64_t>, std::weak_ptr<CancellationState>> due_;
  std::uint64_t nextSeq_ = 1;
  bool stopped_ = false;
  std::thread thread_;
};

}  // namespace

// The timer holds only a weak pointer, so a state can die while armed and must take its entry
// along. If the timer thread dropped the entry already, erasing by key finds nothing.
CancellationState::~CancellationState() { TimerService::Instance().Disarm(*this); }

// A second call returns at once, even while the first is still running callbacks on another
// thread, so returning does not mean they have finished.
void CancellationState::Cancel(std::shared_ptr<CancellationState> by) {
  {
    std::lock_guard lock(mutex_);
    if (IsCanceled()) return;
    if (by.get() != this) canceledBy_ = std::move(by);
    canceled_.store(true, std::memory_order_release);
  }
  Disarm();
  for (;;) {
    Callback next;
    {
      // Each pass first marks the previous callback as finished and wakes an Unregister waiting
      // for it; by then that function and its captures are destroyed, as `next` lives in the loop
      // body. Popping and setting runningId_ under one lock leaves no moment when a callback is
      // neither listed nor marked as running.
      std::lock_guard lock(mutex_);
      runningId_ = 0;
      callbackDone_.notify_all();
      if (callbacks_.empty()) break;
      next = std::move(callbacks_.front());
      callbacks_.pop_front();
      runningId_ = next.id;
      runningThread_ = std::this_thread::get_id();
    }
    try {
      next.fn();
    } catch (...) {
      Debug::LogException(std::current_exception());
    }
  }
}

// Takes the callback by reference so that it is moved only when stored. On a cancelled state it is
// still intact after the lock is released and runs here.
std::uint64_t CancellationState::Register(std::function<void()>& callback) {
  {
    std::lock_guard lock(mutex_);
    if (!IsCanceled()) {
      std::uint64_t id = nextId_++;
      callbacks_.push_back({id, std::move(callback)});
      return id;
    }
  }
  try {
    callback();
  } catch (...) {
    Debug::LogException(std::current_exception());
  }
  return 0;
}

void CancellationState::Unregister(std::uint64_t id) {
  std::function<void()> removed;  // destroyed outside the lock: it may own anything
  std::unique_lock lock(mutex_);
  for (auto it = callbacks_.begin(); it != callbacks_.end(); ++it) {
    if (it->id == id) {
      removed = std::move(it->fn);
      callbacks_.erase(it);
      lock.unlock();
      return;
    }
  }
  // The thread check lets a callback dispose its own registration; otherwise it would wait for
  // itself forever.
  if (runningId_ == id && runningThread_ != std::this_thread::get_id()) {
    callbackDone_.wait(lock, [&] { return runningId_ != id; });
  }
}

// A negative delay only drops a pending timer, zero cancels on the calling thread before
// returning, and a positive one sets or replaces the deadline.
void CancellationState::Arm(Clock::duration delay) {
  if (IsCanceled()) return;
  if (delay < Clock::duration::zero()) {
    Disarm();
  } else if (delay == Clock::duration::zero()) {
    Cancel(nullptr);
  } else {
    TimerService::Instance().Arm(shared_from_this(), Clock::now() + delay);
  }
}

void CancellationState::Disarm() { TimerService::Instance().Disarm(*this); }

// Swaps the links out so that they are disposed without mutex_. Disposing may wait for a parent's
// callback on another thread, and that callback needs this mutex_ in Cancel.
void CancellationState::Unlink() {
  std::vector<CancellationRegistration> links;
  {
    std::lock_guard lock(mutex_);
    links.swap(links_);
  }
  links.clear();
}

}  // namespace detail

// --- registration and token

CancellationRegistration::CancellationRegistration(CancellationRegistration&& other) noexcept
    : state_(std::move(other.state_)), id_(std::exchange(other.id_, 0)) {}

// Removes the callback held so far before taking over the other one, whose id becomes 0 so that
// its destructor unregisters nothing.
CancellationRegistration& CancellationRegistration::operator=(CancellationRegistration&& other) noexcept {
  if (this != &other) {
    Dispose();
    state_ = std::move(other.state_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void CancellationRegistration::Dispose() {
  auto state = std::move(state_);
  state_.reset();
  if (state && id_ != 0) state->Unregister(id_);
  id_ = 0;
}

bool CancellationToken::IsCancellationRequested() const { return state_ && state_->IsCanceled(); }

void CancellationToken::ThrowIfCancellationRequested() const {
  if (IsCancellationRequested()) throw OperationCanceledException(*this);
}

// The registration comes back empty for an empty token or callback, and when the callback has just
// run because the source was already cancelled.
CancellationRegistration CancellationToken::Register(std::function<void()> callback) const {
  if (!state_ || !callback) return {};
  std::uint64_t id = state_->Register(callback);
  if (id == 0) return {};
  return CancellationRegistration(state_, id);
}

// --- source

CancellationTokenSource::CancellationTokenSource() : state_(std::make_shared<detail::CancellationState>()) {}

// A zero delay yields a source that is already cancelled.
CancellationTokenSource::CancellationTokenSource(std::chrono::milliseconds delay) : CancellationTokenSource() {
  CancelAfter(delay);
}

bool CancellationTokenSource::IsCancellationRequested() const { return state_->IsCanceled(); }

void CancellationTokenSource::Cancel() { state_->Cancel(nullptr); }

void CancellationTokenSource::CancelAfter(std::chrono::milliseconds delay) { state_->Arm(delay); }

// Cuts only the timer and the links to parents. Callbacks registered on this source stay, and
// Cancel still runs them.
void CancellationTokenSource::Dispose() {
  state_->Disarm();
  state_->Unlink();
}

CancellationToken CancellationTokenSource::CanceledBy() const { return state_->CanceledBy(); }

// Each parent gets a callback that cancels the child. A parent cancelled earlier runs it during
// Register, which ends the loop and leaves later tokens unlinked. The stored link keeps the
// parent's state alive until the child is disposed or destroyed.
CancellationTokenSource CancellationTokenSource::CreateLinkedTokenSource(
    std::initializer_list<CancellationToken> tokens) {
  CancellationTokenSource child;
  std::weak_ptr<detail::CancellationState> weakChild = child.state_;
  for (const CancellationToken& parent : tokens) {
    if (!parent.CanBeCanceled()) continue;
    std::weak_ptr<detail::CancellationState> weakParent = parent.state_;
    // Weak both ways: the parent keeps no child alive, and the callback keeps no parent alive.
    child.state_->AddLink(parent.Register([weakChild, weakParent] {
      if (auto c = weakChild.lock()) c->Cancel(weakParent.lock());
    }));
    if (child.IsCancellationRequested()) break;
  }
  return child;
}

}  // namespace Engine::Async
