// Cancellation sources: delayed and re-armed cancel, linking and which source fired, registrations.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "Platform/Async/CancellationTokenSource.h"
#include "Platform/Async/OperationCanceledException.h"
#include "tests/Platform/Async/AsyncFixture.h"

namespace Engine::Async {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Testing::AsyncTest;

// Drives cancellation sources through their timers, links and registered callbacks. A cancel can
// come from the caller, a deadline or a linked parent; it reaches the linked sources and
// callbacks, and CanceledBy() tells which token began it. These tests pump no frames, so timers
// and callbacks must work without the main loop. Thread ids and run counts show where a callback
// ran and that it ran at most once.
class CancellationTest : public AsyncTest {};

// Waits (without frames) until the source is cancelled or `limit` passed; returns the time it took.
Clock::duration WaitCanceled(const CancellationTokenSource& cts, Clock::duration limit = 10s) {
  // The time counts from this call, so a test that checks a full deadline keeps its own start from
  // before CancelAfter.
  auto start = Clock::now();
  while (!cts.IsCancellationRequested() && Clock::now() - start < limit) std::this_thread::sleep_for(1ms);
  return Clock::now() - start;
}

TEST_F(CancellationTest, CancelAfterFiresWithoutFramesAndReArmingMovesTheDeadline) {
  {
    CancellationTokenSource cts;
    auto start = Clock::now();
    cts.CancelAfter(50ms);
    cts.CancelAfter(300ms);  // later deadline replaces the earlier one
    // 150 ms lies between the two deadlines, so a first timer still armed at 50 ms would have
    // fired by now.
    std::this_thread::sleep_for(150ms);
    EXPECT_FALSE(cts.IsCancellationRequested());
    WaitCanceled(cts);
    EXPECT_TRUE(cts.IsCancellationRequested());
    EXPECT_GE(Clock::now() - start, 300ms);
    // A source cancelled by its own timer names its own token as the cause.
    EXPECT_TRUE(cts.CanceledBy() == cts.Token());
  }
  {
    CancellationTokenSource cts;
    cts.CancelAfter(1h);
    cts.CancelAfter(20ms);  // earlier deadline too
    // The bound is loose to allow for a slow machine, yet far below the first deadline of an hour.
    // If the source did not fire, the helper would give up after 10 s and fail this line.
    EXPECT_LT(WaitCanceled(cts), 5s);
    EXPECT_TRUE(cts.IsCancellationRequested());
  }
  {
    CancellationTokenSource cts;
    cts.CancelAfter(30ms);
    cts.CancelAfter(-1ms);  // disarmed
    // Sleeps well past the 30 ms deadline, so a timer that was still armed would show.
    std::this_thread::sleep_for(120ms);
    EXPECT_FALSE(cts.IsCancellationRequested());
    // A zero delay cancels inside the call; the next line checks it without waiting.
    cts.CancelAfter(0ms);
    EXPECT_TRUE(cts.IsCancellationRequested());
  }
  {
    CancellationTokenSource watched(20ms);  // armed at creation; idle time-outs re-arm on each chunk
    // Ten rounds of at least 5 ms pass the original 20 ms deadline, so the source survives only
    // because each round moved it to 100 ms from then.
    for (int i = 0; i < 10; ++i) {
      std::this_thread::sleep_for(5ms);
      watched.CancelAfter(100ms);
    }
    EXPECT_FALSE(watched.IsCancellationRequested());
    EXPECT_LT(WaitCanceled(watched), 5s);
  }
  {
    // A source released while armed is simply gone; the timer must not touch it.
    CancellationTokenSource(10ms);
    // Gives the released source's deadline time to pass while the test is still running.
    std::this_thread::sleep_for(40ms);
  }
}

TEST_F(CancellationTest, LinkedSourceTellsWhichTokenFired) {
  struct Case {
    const char* name;
    int fire;  // 0: operator, 1: time-out, 2: the linked source itself, 3: operator before linking
  };
  const Case cases[] = {{"operator", 0}, {"time-out", 1}, {"itself", 2}, {"already cancelled", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CancellationTokenSource op, timeout, unrelated;
    // Cancelled before the link is made, so the linked source must already be cancelled when it is
    // created.
    if (c.fire == 3) op.Cancel();
    // The empty token is accepted as a parent and adds no cause of its own.
    auto linked = CancellationTokenSource::CreateLinkedTokenSource(op.Token(), timeout.Token(), CancellationToken());
    EXPECT_EQ(linked.IsCancellationRequested(), c.fire == 3);
    if (c.fire == 0) op.Cancel();
    if (c.fire == 1) {
      timeout.CancelAfter(10ms);
      // The deadline fires on its own time, so the wait is on the linked source, the far end of
      // the link.
      WaitCanceled(linked);
    }
    if (c.fire == 2) linked.Cancel();
    ASSERT_TRUE(linked.IsCancellationRequested());
    CancellationToken by = linked.CanceledBy();
    // Cases 0 and 3 both end in the operator's token; they differ in whether the cancel came after
    // the link or before it.
    CancellationToken expected = c.fire == 1 ? timeout.Token() : c.fire == 2 ? linked.Token() : op.Token();
    EXPECT_TRUE(by == expected);
    EXPECT_FALSE(by == unrelated.Token());
    // Cancelling another parent later changes nothing.
    timeout.Cancel();
    op.Cancel();
    // The first cause is kept: after a time-out, the operator's later cancel must not replace it.
    EXPECT_TRUE(linked.CanceledBy() == expected);
    try {
      linked.Token().ThrowIfCancellationRequested();
      ADD_FAILURE() << "no throw";
    } catch (const OperationCanceledException& e) {
      // The exception carries the token that was asked, not the parent that fired. Code that must
      // tell a time-out from an operator's cancel has to ask CanceledBy().
      EXPECT_TRUE(e.Token() == linked.Token());
    }
  }
}

TEST_F(CancellationTest, LinksDoNotOutliveTheirEnds) {
  CancellationTokenSource parent;
  {
    auto child = CancellationTokenSource::CreateLinkedTokenSource(parent.Token());
    // A chain of parent, child and grandchild, so that one link can be cut while the one above it
    // stays.
    auto grandchild = CancellationTokenSource::CreateLinkedTokenSource(child.Token());
    grandchild.Dispose();  // unlinked: the child's cancel no longer reaches it
    child.Cancel();
    EXPECT_FALSE(grandchild.IsCancellationRequested());
  }
  parent.Cancel();  // the child is gone; nothing to reach
  EXPECT_TRUE(parent.IsCancellationRequested());

  // The parent source is destroyed when the lambda returns, while the linked source lives on.
  // Losing a parent is not a cancel.
  auto orphan = [] {
    CancellationTokenSource shortLived;
    return CancellationTokenSource::CreateLinkedTokenSource(shortLived.Token());
  }();
  EXPECT_FALSE(orphan.IsCancellationRequested());
}

TEST_F(CancellationTest, RegisteredCallbacksRunOnceOnTheRightThread) {
  const auto self = std::this_thread::get_id();
  CancellationTokenSource cts;
  // Filled on the cancelling thread and read after join(), so it needs no lock.
  std::vector<std::thread::id> ran;
  int disposedRuns = 0, selfDisposing = 0;
  auto r1 = cts.Token().Register([&] { ran.push_back(std::this_thread::get_id()); });
  auto r2 = cts.Token().Register([&] { ++disposedRuns; });
  r2.Dispose();
  // Declared before it is assigned because the callback captures it by reference and disposes it.
  CancellationRegistration r3;
  r3 = cts.Token().Register([&] {
    ++selfDisposing;
    // Dispose waits for a callback running on another thread; here it is called by the callback
    // itself, where such a wait would never end.
    r3.Dispose();  // from inside its own callback
  });
  // Registered between r1 and r5, so whether callbacks run first to last or last to first, one of
  // those two runs after the throw.
  auto r4 = cts.Token().Register([] { throw std::runtime_error("callback failed"); });
  auto r5 = cts.Token().Register([&] { ran.push_back(std::this_thread::get_id()); });

  std::thread canceller([&] {
    cts.Cancel();
    // The second cancel must run nothing again: the count of two ids below would grow.
    cts.Cancel();
  });
  // Read before join(), since a joined std::thread gives back an empty id.
  const auto cancellerId = canceller.get_id();
  canceller.join();
  EXPECT_EQ(ran, (std::vector<std::thread::id>{cancellerId, cancellerId}));
  EXPECT_EQ(disposedRuns, 0);
  EXPECT_EQ(selfDisposing, 1);
  EXPECT_EQ(LoggedOfType(LogType::Exception).size(), 1u);  // the thrower, and the others still ran

  // Registered after cancellation: at once, here.
  std::thread::id lateOn;
  // With the source already cancelled, Register runs the callback before it returns, on the
  // registering thread.
  auto late = cts.Token().Register([&] { lateOn = std::this_thread::get_id(); });
  EXPECT_EQ(lateOn, self);

  // An empty token never cancels.
  CancellationToken none;
  bool neverRan = true;
  auto r6 = none.Register([&] { neverRan = false; });
  EXPECT_FALSE(none.IsCancellationRequested());
  EXPECT_NO_THROW(none.ThrowIfCancellationRequested());
  EXPECT_TRUE(neverRan);
}

TEST_F(CancellationTest, DisposeWaitsForACallbackRunningElsewhere) {
  CancellationTokenSource cts;
  std::atomic<bool> entered{false}, finished{false};
  auto reg = cts.Token().Register([&] {
    entered = true;
    std::this_thread::sleep_for(50ms);
    // Set as the last step, after the sleep, so it can be true after Dispose only if Dispose
    // waited.
    finished = true;
  });
  std::thread canceller([&] { cts.Cancel(); });
  while (!entered) std::this_thread::yield();
  // The spin on `entered` makes sure the callback has begun; disposing sooner could remove it
  // before it ran and leave `finished` false.
  reg.Dispose();
  EXPECT_TRUE(finished);  // the callback never outlives its registration
  canceller.join();
}

TEST_F(CancellationTest, ConcurrentCancelRegisterAndDispose) {
  constexpr int kThreads = 8, kPerThread = 20;
  // Thread timing differs from run to run, so the race is repeated to meet more orders of cancel,
  // register and dispose.
  for (int round = 0; round < 50; ++round) {
    CancellationTokenSource cts;
    auto linked = CancellationTokenSource::CreateLinkedTokenSource(cts.Token());
    // Slot t*kPerThread+i counts the runs of one callback; odd threads dispose theirs while others cancel.
    std::vector<std::atomic<int>> runs(kThreads * kPerThread), linkedRuns(kThreads * kPerThread);
    // Sized before the threads start, and each thread pushes into its own inner vector, so no lock
    // is needed.
    std::vector<std::vector<CancellationRegistration>> kept(kThreads);
    std::vector<std::thread> threads;
    // Holds the threads back until all have been created, so that their work overlaps.
    std::atomic<bool> go{false};
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        while (!go) std::this_thread::yield();
        for (int i = 0; i < kPerThread; ++i) {
          int slot = t * kPerThread + i;
          kept[t].push_back(cts.Token().Register([&runs, slot] { ++runs[slot]; }));
          kept[t].push_back(linked.Token().Register([&linkedRuns, slot] { ++linkedRuns[slot]; }));
          // Even threads cancel halfway, at i = 10. Callbacks registered before that are run by a
          // cancel, later ones by Register itself, and both ways must add up to one run.
          if (i == kPerThread / 2 && t % 2 == 0) cts.Cancel();
        }
        // Destroying the registrations disposes them, possibly while another thread is cancelling.
        if (t % 2 == 1) kept[t].clear();
        cts.Cancel();
      });
    }
    go = true;
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
      for (int i = 0; i < kPerThread; ++i) {
        int slot = t * kPerThread + i;
        if (t % 2 == 0) {
          // Even threads keep their registrations and the source ends up cancelled, so each
          // callback must have run exactly once.
          ASSERT_EQ(runs[slot].load(), 1) << slot;
          ASSERT_EQ(linkedRuns[slot].load(), 1) << slot;
        } else {
          // Either 0 or 1 is right here: the dispose may have come before the cancel or after the
          // callback ran.
          ASSERT_LE(runs[slot].load(), 1) << slot;
          ASSERT_LE(linkedRuns[slot].load(), 1) << slot;
        }
      }
    }
    // The linked source is not cancelled directly in this test, so the cause must be the parent,
    // whichever thread cancelled it.
    EXPECT_TRUE(linked.CanceledBy() == cts.Token());
  }
}

}  // namespace
}  // namespace Engine::Async
