// Task<T> and TaskCompletionSource: eager start, where continuations run, failures and lifetimes.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "Platform/Async/Awaiters.h"
#include "Platform/Async/OperationCanceledException.h"
#include "Platform/Async/Task.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "tests/Platform/Async/AsyncFixture.h"

namespace Engine::Async {
namespace {

using Testing::AsyncTest;

// Checks the life of a task from its eager start to its release. A coroutine runs inside the call
// up to its first real suspension; TaskCompletionSource then ends the awaited task by hand, so
// each test picks the moment and the thread. On the main thread the awaiter resumes in place, from
// another thread it is posted and runs in Drain(). The later tests follow failures to an awaiter
// or to the log, and check that coroutine frames are freed when finished or abandoned.
class TaskTest : public AsyncTest {};

Task<int> AwaitAndAdd(Task<int> inner, int add, std::vector<std::string>* trace) {
  trace->push_back("start");
  int v = co_await inner;
  trace->push_back("resumed");
  co_return v + add;
}

TEST_F(TaskTest, StartsEagerlyAndFinishesWithoutFramesWhenNothingSuspends) {
  std::vector<std::string> trace;
  TaskCompletionSource<int> tcs;
  // The source has no result yet, so the coroutine stops at its co_await and control comes back
  // here.
  Task<int> pending = AwaitAndAdd(tcs.GetTask(), 1, &trace);
  EXPECT_EQ(trace, (std::vector<std::string>{"start"}));  // ran up to the await, inside the call
  EXPECT_FALSE(pending.IsDone());
  // Asking an unfinished task for its result throws instead of blocking the thread.
  EXPECT_THROW(pending.Result(), std::logic_error);

  Task<int> ready = AwaitAndAdd(Task<int>::FromResult(41), 1, &trace);
  ASSERT_TRUE(ready.IsDone());  // a finished task is awaited without suspending
  EXPECT_EQ(ready.Result(), 42);
  // Neither call left work for the main loop, so both ran entirely inside the calls above.
  EXPECT_EQ(loop().PendingPosts(), 0u);
}

TEST_F(TaskTest, CompletionOnMainThreadResumesInPlace) {
  std::vector<std::string> trace;
  TaskCompletionSource<int> tcs;
  Task<int> t = AwaitAndAdd(tcs.GetTask(), 10, &trace);
  // Continuations can run inside this call, so code that completes a source must be ready for the
  // awaiter's effects before the next line.
  tcs.SetResult(5);
  // The awaiter ran inside SetResult, before any drain.
  EXPECT_EQ(trace, (std::vector<std::string>{"start", "resumed"}));
  ASSERT_TRUE(t.IsDone());
  EXPECT_EQ(t.Result(), 15);
}

TEST_F(TaskTest, CompletionOnOtherThreadIsPostedToTheMainLoop) {
  std::vector<std::string> trace;
  TaskCompletionSource<int> tcs;
  std::thread::id resumedOn;
  auto body = [&](Task<int> inner) -> Task<int> {
    int v = co_await inner;
    resumedOn = std::this_thread::get_id();
    co_return v;
  };
  Task<int> t = body(tcs.GetTask());
  // The join ends the completing thread before the checks, so what follows sees a settled state:
  // the result is set and the awaiter still waits in the queue.
  std::thread([&] { tcs.SetResult(7); }).join();
  EXPECT_FALSE(t.IsDone());  // not run in place on the completing thread
  EXPECT_EQ(loop().PendingPosts(), 1u);
  // Drain returns the number of callbacks it ran: here the one posted resumption.
  EXPECT_EQ(loop().Drain(), 1u);
  ASSERT_TRUE(t.IsDone());
  EXPECT_EQ(t.Result(), 7);
  EXPECT_EQ(resumedOn, std::this_thread::get_id());
}

TEST_F(TaskTest, CompletesOnceAndEachAwaiterResumesOnce) {
  TaskCompletionSource<int> tcs;
  int resumed = 0;
  auto waiter = [&](Task<int> t) -> Task<> {
    co_await t;
    ++resumed;
  };
  // Two coroutines wait on the same task, and a single completion has to resume them both.
  Task<> a = waiter(tcs.GetTask());
  Task<> b = waiter(tcs.GetTask());
  EXPECT_TRUE(tcs.TrySetResult(1));
  // Once completed, the Try calls report the lost race with false, whereas SetResult below throws.
  // The first value, 1, stays in place.
  EXPECT_FALSE(tcs.TrySetResult(2));
  EXPECT_FALSE(tcs.TrySetException(std::make_exception_ptr(std::runtime_error("late"))));
  EXPECT_FALSE(tcs.TrySetCanceled());
  EXPECT_THROW(tcs.SetResult(3), std::logic_error);
  EXPECT_EQ(resumed, 2);
  EXPECT_EQ(tcs.GetTask().Result(), 1);
  // Would run a second resumption if one had been queued; the count must stay at 2.
  loop().Drain();
  EXPECT_EQ(resumed, 2);
  EXPECT_TRUE(a.IsCompletedSuccessfully() && b.IsCompletedSuccessfully());
}

Task<int> Throws(std::exception_ptr e, bool suspendFirst) {
  // With this suspension the failure happens later, inside Drain(), after the caller already holds
  // the task and awaits it.
  if (suspendFirst) co_await Yield();
  std::rethrow_exception(e);
  co_return 0;
}

Task<std::string> Catches(Task<int> inner) {
  try {
    co_await inner;
    co_return "no failure";
  } catch (const OperationCanceledException&) {
    // Handlers are tried in order, so the cancellation handler stands ahead of the general one to
    // keep the two outcomes apart.
    co_return "canceled";
  } catch (const std::exception& e) {
    co_return std::string("caught ") + e.what();
  }
}

TEST_F(TaskTest, FailuresReachTheAwaiter) {
  struct Case {
    const char* name;
    std::exception_ptr error;
    bool suspendFirst;
    bool canceled;
    std::string caught;
  };
  const Case cases[] = {
      {"sync failure", std::make_exception_ptr(std::runtime_error("boom")), false, false, "caught boom"},
      {"after a suspension", std::make_exception_ptr(std::runtime_error("late boom")), true, false,
       "caught late boom"},
      {"cancellation", std::make_exception_ptr(OperationCanceledException()), true, true, "canceled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Task<int> inner = Throws(c.error, c.suspendFirst);
    Task<std::string> outer = Catches(inner);
    // One drain is enough for the whole chain: it resumes Throws, whose failure ends the inner
    // task on the main thread, and Catches then resumes in place. In the first case both have
    // finished already.
    loop().Drain();
    ASSERT_TRUE(inner.IsDone());
    // The exception type decides the state: OperationCanceledException ends the task as canceled,
    // the runtime errors end it as faulted, and the two exclude each other.
    EXPECT_EQ(inner.IsCanceled(), c.canceled);
    EXPECT_EQ(inner.IsFaulted(), !c.canceled);
    ASSERT_TRUE(outer.IsCompletedSuccessfully());
    EXPECT_EQ(outer.Result(), c.caught);
    // A canceled task has no result either, so Result() throws in all three cases.
    EXPECT_ANY_THROW(inner.Result());
  }
  EXPECT_TRUE(LoggedOfType(LogType::Exception).empty());  // every failure was observed
}

TEST_F(TaskTest, UnobservedFailuresAreLoggedOnce) {
  auto fail = std::make_exception_ptr(std::runtime_error("nobody looked"));
  struct Case {
    const char* name;
    std::function<void(TaskCompletionSource<int>&)> use;  // gets the source; the task is gone afterwards
    std::size_t logged;
  };
  const Case cases[] = {
      {"dropped unobserved", [&](auto& tcs) { tcs.SetException(fail); }, 1},
      {"dropped before it faults", [&](auto& tcs) { tcs.GetTask(); tcs.SetException(fail); }, 1},
      {"result taken", [&](auto& tcs) { tcs.SetException(fail); EXPECT_ANY_THROW(tcs.GetTask().Result()); }, 0},
      {"exception taken", [&](auto& tcs) { tcs.SetException(fail); EXPECT_TRUE(tcs.GetTask().Exception()); }, 0},
      {"canceled", [&](auto& tcs) { tcs.SetCanceled(); }, 0},
      {"succeeded", [&](auto& tcs) { tcs.SetResult(1); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is kept across the cases, so each one is judged by how much it grew.
    std::size_t before = LoggedOfType(LogType::Exception).size();
    {
      // The inner scope drops the source, and with it the last hold on the task, before the log is
      // read; an unobserved failure has been reported by then.
      TaskCompletionSource<int> tcs;
      c.use(tcs);
    }
    auto logged = LoggedOfType(LogType::Exception);
    // ASSERT rather than EXPECT: with an empty log, the back() below would have no element to
    // read.
    ASSERT_EQ(logged.size() - before, c.logged);
    if (c.logged) {
      EXPECT_NE(logged.back().message.find("nobody looked"), std::string::npos);
    }
  }
}

TEST_F(TaskTest, ForgottenTaskLogsWhenItFaultsNotAgainWhenDropped) {
  TaskCompletionSource<int> tcs;
  Task<int> t = tcs.GetTask();
  t.Forget();
  // Forget() on a pending task has nothing to report yet.
  EXPECT_TRUE(LoggedOfType(LogType::Exception).empty());
  tcs.SetException(std::make_exception_ptr(std::runtime_error("fire and forget")));
  EXPECT_EQ(LoggedOfType(LogType::Exception).size(), 1u);  // while the task is still referenced
  // Drops the task reference here and the source on the next line, so the faulted state is
  // released. Having been logged already, it must not be reported a second time as unobserved.
  t = Task<int>();
  tcs = TaskCompletionSource<int>();
  EXPECT_EQ(LoggedOfType(LogType::Exception).size(), 1u);

  // Forgetting an already faulted task logs at once.
  Task<int>::FromException(std::make_exception_ptr(std::runtime_error("already"))).Forget();
  EXPECT_EQ(LoggedOfType(LogType::Exception).size(), 2u);
}

// Placed as a local in a coroutine, it shows when the frame is destroyed, be it after the body's
// end or while still suspended. The bool it points to must outlive that frame.
struct Guard {
  bool* destroyed;
  ~Guard() { *destroyed = true; }
};

TEST_F(TaskTest, DroppedTaskKeepsRunningToCompletion) {
  TaskCompletionSource<> tcs;
  bool finished = false, localsDestroyed = false;
  auto body = [&](Task<> wait) -> Task<> {
    Guard g{&localsDestroyed};
    co_await wait;
    finished = true;
  };
  // The frame does not depend on the returned task: while suspended it is kept by the operation it
  // waits for.
  body(tcs.GetTask());  // the only task reference is gone at once
  EXPECT_FALSE(localsDestroyed);
  // Resumes the body in place, so it has finished and its locals are gone by the time the call
  // returns.
  tcs.SetResult();
  EXPECT_TRUE(finished);
  EXPECT_TRUE(localsDestroyed);
}

TEST_F(TaskTest, WaitersOfAnAbandonedOperationAreFreedNotResumed) {
  struct Case {
    const char* name;
    std::function<Task<>(bool*, bool*)> start;
    std::function<void()> abandon;
  };
  // Shared between the start and abandon callbacks; the optional lets the second destroy the
  // completion source at a chosen moment, without setting a result.
  auto source = std::make_shared<std::optional<TaskCompletionSource<>>>();
  const Case cases[] = {
      {"completion source destroyed unset",
       [source](bool* destroyed, bool* after) -> Task<> {
         // Created when the case starts, so that the task awaited below belongs to a live source.
         source->emplace();
         Guard g{destroyed};
         co_await (*source)->GetTask();
         *after = true;
       },
       [source] { source->reset(); }},
      {"main-loop callback dropped",
       [](bool* destroyed, bool* after) -> Task<> {
         Guard g{destroyed};
         co_await NextFrame();
         *after = true;
       },
       [] { MainLoop::Instance().Reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool destroyed = false, after = false, outerDestroyed = false, outerAfter = false;
    Task<> inner = c.start(&destroyed, &after);
    // A second coroutine waits on the first, so that the test sees how an abandoned operation
    // passes up the chain.
    auto outer = [&](Task<> t) -> Task<> {
      Guard g{&outerDestroyed};
      co_await t;
      outerAfter = true;
    }(inner);
    // Takes away what would have resumed the inner coroutine: the completion source in one case,
    // the main loop's pending callbacks in the other.
    c.abandon();
    EXPECT_TRUE(destroyed);
    // The frame was destroyed at its suspension point: locals are cleaned up, but code after the
    // co_await does not run.
    EXPECT_FALSE(after);
    // Whoever still holds the task sees it canceled, not pending for good.
    EXPECT_TRUE(inner.IsCanceled());
    EXPECT_TRUE(outerDestroyed);  // the chain of waiters is freed too
    EXPECT_FALSE(outerAfter);
    EXPECT_TRUE(outer.IsCanceled());
  }
}

TEST_F(TaskTest, MoveOnlyResultsAndChains) {
  auto make = []() -> Task<std::unique_ptr<int>> {
    co_await Yield();
    co_return std::make_unique<int>(3);
  };
  auto twice = [&]() -> Task<int> {
    // unique_ptr can't be copied, so the result has to be moved out of the finished task.
    auto a = co_await make();
    auto b = co_await make();
    co_return *a + *b;
  };
  Task<int> t = twice();
  // Each make() yields once, so the chain needs the main loop to run twice before the sum 3 + 3 is
  // ready.
  ASSERT_TRUE(RunUntilDone(t));
  EXPECT_EQ(t.Result(), 6);
}

TEST_F(TaskTest, EmptyTaskIsRejected) {
  Task<int> empty;
  EXPECT_FALSE(empty.IsValid());
  // A default-made task has no state to ask, so the call throws instead of answering false.
  EXPECT_THROW(empty.IsDone(), std::logic_error);
  // Awaiting an empty task throws inside the coroutine, so the error ends up in the returned task
  // and does not reach the caller.
  auto body = [&]() -> Task<> { co_await empty; };
  EXPECT_TRUE(body().IsFaulted());
  Task<>::FromResult().Result();
  EXPECT_TRUE(CompletedTask().IsCompletedSuccessfully());
}

}  // namespace
}  // namespace Engine::Async
