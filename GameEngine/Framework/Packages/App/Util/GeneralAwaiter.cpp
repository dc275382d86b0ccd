// The race-free await of an operation with a completion event.
#include "GameEngine/Framework/Packages/App/Util/GeneralAwaiter.h"

#include <atomic>
#include <mutex>

#include "Platform/Async/MainLoop.h"
#include "Platform/Async/Task.h"

namespace Lumeko::App::Util {

namespace {

// State shared by the completion handler and the Subscribe call that registers it. Whichever first
// flips fired from false to true decides who continues, so the continuation cannot run twice.
struct Pending {
  std::atomic<bool> fired{false};
  std::mutex idMutex;  // the id is known only after AddComplete returns
  std::uint64_t id = 0;
  bool haveId = false;
  bool removeWhenKnown = false;
  std::function<void()> continuation;
};

void Unsubscribe(const std::shared_ptr<IYieldableAndAwaitable>& op, Pending& p) {
  std::uint64_t id = 0;
  {
    std::lock_guard lock(p.idMutex);
    if (!p.haveId) {
      // The handler fired before AddComplete returned its id; Subscribe sees this mark once it has
      // the id and removes the handler then.
      p.removeWhenKnown = true;
      return;
    }
    id = p.id;
  }
  // Called after the lock is released, so the operation's own code never runs under idMutex.
  op->RemoveComplete(id);
}

}  // namespace

bool GeneralAwaiter::Subscribe(std::function<void()> continuation) {
  auto pending = std::make_shared<Pending>();
  pending->continuation = std::move(continuation);
  // The operation holds the handler; a strong pointer here would make a cycle that keeps both
  // alive.
  std::weak_ptr<IYieldableAndAwaitable> weakOp = op_;
  auto handler = [pending, weakOp]() {
    if (pending->fired.exchange(true)) return;
    if (auto op = weakOp.lock()) Unsubscribe(op, *pending);
    auto& loop = Engine::Async::MainLoop::Instance();
    if (loop.IsMainThread()) {
      pending->continuation();
    } else {
      loop.Post([pending] { pending->continuation(); });
    }
  };
  std::uint64_t id = op_->AddComplete(handler);
  bool removeNow = false;
  {
    std::lock_guard lock(pending->idMutex);
    pending->id = id;
    pending->haveId = true;
    removeNow = pending->removeWhenKnown;
  }
  if (removeNow) op_->RemoveComplete(id);
  // Catches a completion that came before the handler was added. False means the continuation has
  // not run and the caller must go on itself; if the handler won the exchange, the result is true.
  if (op_->IsDone() && !pending->fired.exchange(true)) {
    op_->RemoveComplete(id);
    return false;
  }
  return true;
}

void GeneralAwaiter::OnCompleted(std::function<void()> continuation) {
  if (!continuation) return;
  if (IsCompleted()) {
    continuation();
    return;
  }
  // Subscribe consumes the function it is given, so a shared copy is kept for the case where it
  // returns false.
  auto shared = std::make_shared<std::function<void()>>(std::move(continuation));
  if (!Subscribe([shared] { (*shared)(); })) (*shared)();
}

bool GeneralAwaiter::await_suspend(std::coroutine_handle<> handle) {
  // The handle owns the suspended frame: an operation that drops its handlers unfired frees it.
  Engine::Async::detail::ResumeHandle resume(handle);
  if (Subscribe([resume] { resume(); })) return true;
  // Gives up ownership of the frame, which would otherwise be freed with the last copy of resume
  // while the coroutine is still running.
  resume.Release();  // done already: this coroutine goes on running
  return false;
}

}  // namespace Lumeko::App::Util
