// Main-loop awaiters against simulated frames, steady-clock delays and thread hops.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "Platform/Async/Awaiters.h"
#include "Platform/Async/CancellationTokenSource.h"
#include "Platform/Async/OperationCanceledException.h"
#include "Platform/Async/Task.h"
#include "Platform/Async/WorkerPool.h"
#include "tests/Platform/Async/AsyncFixture.h"

namespace Engine::Async {
namespace {

using namespace std::chrono_literals;
using Testing::AsyncTest;
using Testing::Step;

// Awaits the main-loop awaiters inside small coroutines and checks where each one comes back. The
// fixture's Frame() advances both clocks, then signals the phases in a fixed order and notes the
// current one in `step`, so a coroutine can record the frame and phase it resumed in. Delay is
// measured against the steady clock and its cancellation token. The thread tests compare thread
// ids, with the test thread acting as the main loop.
class AwaitersTest : public AsyncTest {};

TEST_F(AwaitersTest, FrameAndTimeWaitsResumeAtTheRightFrameAndPhase) {
  struct Case {
    const char* name;
    std::function<Task<>()> wait;
    double timeScale;
    long long frame;  // dt is 0.25 s per frame
    Step step;
  };
  // Frame counts follow from dt: at scale 1, 1.0 s needs 1.0 / 0.25 = 4 frames; at scale 0.5 game
  // time grows by 0.125 a frame, so it needs 8. At scale 0 game time stands still, yet the
  // realtime wait still ends after 4.
  const Case cases[] = {
      {"next frame", []() -> Task<> { co_await NextFrame(); }, 1, 1, Step::Update},
      {"two next frames", []() -> Task<> { co_await NextFrame(); co_await NextFrame(); }, 1, 2, Step::Update},
      {"end of frame", []() -> Task<> { co_await EndOfFrame(); }, 1, 1, Step::EndOfFrame},
      {"fixed step", []() -> Task<> { co_await FixedStep(); }, 1, 1, Step::FixedStep},
      {"yield", []() -> Task<> { co_await Yield(); }, 1, 1, Step::Drain},
      {"game seconds", []() -> Task<> { co_await Seconds(1.0); }, 1, 4, Step::Update},
      {"game seconds, half speed", []() -> Task<> { co_await Seconds(1.0); }, 0.5, 8, Step::Update},
      {"real seconds while paused", []() -> Task<> { co_await SecondsRealtime(1.0); }, 0, 4, Step::Update},
      {"real seconds ignore the time scale", []() -> Task<> { co_await SecondsRealtime(0.5); }, 0.25, 2,
       Step::Update},
      {"zero seconds still waits a frame", []() -> Task<> { co_await Seconds(0); }, 1, 1, Step::Update},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    timeScale = c.timeScale;
    // The fixture's frame counter keeps running from case to case, so the frame is recorded
    // relative to this start.
    long long start = frame;
    long long resumedFrame = -1;
    Step resumedStep = Step::None;
    // The coroutine reads its captures through the closure object, so `body` has to stay alive
    // until the task is done.
    auto body = [&]() -> Task<> {
      co_await c.wait();
      resumedFrame = frame - start;
      resumedStep = step;
    };
    Task<> t = body();
    // Holds for zero seconds too: each wait in the table suspends at least once.
    EXPECT_FALSE(t.IsDone());
    // The cap of 20 frames turns a wait that never ends into a failed assertion instead of a hang;
    // the longest case needs 8.
    for (int i = 0; i < 20 && !t.IsDone(); ++i) Frame();
    ASSERT_TRUE(t.IsDone());
    EXPECT_EQ(resumedFrame, c.frame);
    EXPECT_EQ(resumedStep, c.step);
  }
}

TEST_F(AwaitersTest, DelayFollowsTheSteadyClockAndItsToken) {
  // Captures nothing and takes its inputs as parameters, which the coroutine copies into its own
  // frame.
  auto body = [](std::chrono::milliseconds d, CancellationToken token) -> Task<> { co_await Delay(d, token); };

  Task<> none = body(0ms, {});
  EXPECT_TRUE(none.IsCompletedSuccessfully());  // no suspension

  CancellationTokenSource already;
  already.Cancel();
  // A token that is already cancelled ends the task inside the call, with no frame run and no part
  // of the 10 s waited.
  Task<> pre = body(10s, already.Token());
  ASSERT_TRUE(pre.IsCanceled());
  try {
    pre.Result();
  } catch (const OperationCanceledException& e) {
    EXPECT_TRUE(e.Token() == already.Token());
  }

  // Taken before the delay starts, so the 40 ms lower bound below holds however slowly the frames
  // run.
  auto start = std::chrono::steady_clock::now();
  Task<> timed = body(40ms, {});
  ASSERT_TRUE(RunUntilDone(timed));
  EXPECT_TRUE(timed.IsCompletedSuccessfully());
  EXPECT_GE(std::chrono::steady_clock::now() - start, 40ms);

  CancellationTokenSource cts;
  Task<> canceled = body(10s, cts.Token());
  // A frame without a cancel leaves the task pending, which ties the end below to the token.
  Frame();
  EXPECT_FALSE(canceled.IsDone());
  // Joined before the next frame, so the cancel has surely happened by the time that frame looks
  // at the token.
  std::thread([&] { cts.Cancel(); }).join();
  Frame();  // the token is seen at the next frame
  ASSERT_TRUE(canceled.IsCanceled());
  EXPECT_THROW(canceled.Result(), OperationCanceledException);
}

TEST_F(AwaitersTest, HopsBetweenWorkerAndMainLoop) {
  const auto mainId = std::this_thread::get_id();
  // Written by the coroutine on whichever thread it is running, and read here once the task is
  // done.
  std::thread::id onWorker, afterFrameWait, afterSwitchBack;
  auto body = [&]() -> Task<int> {
    co_await SwitchToWorker();
    onWorker = std::this_thread::get_id();
    co_await NextFrame();  // awaited on a worker, resumes on the main loop
    afterFrameWait = std::this_thread::get_id();
    co_await SwitchToWorker();
    co_await SwitchToMainLoop();
    afterSwitchBack = std::this_thread::get_id();
    co_await SwitchToMainLoop();  // already there: no suspension
    co_return 5;
  };
  Task<int> t = body();
  // Coming back to the main loop takes a pumped frame, so blocking this thread without frames
  // would leave the task waiting.
  ASSERT_TRUE(RunUntilDone(t));
  EXPECT_EQ(t.Result(), 5);
  EXPECT_NE(onWorker, mainId);
  EXPECT_EQ(afterFrameWait, mainId);
  EXPECT_EQ(afterSwitchBack, mainId);
}

TEST_F(AwaitersTest, TaskFinishingOnAWorkerResumesItsAwaiterOnTheMainLoop) {
  // The inner task completes on a worker thread, while the coroutine awaiting it started on the
  // main thread.
  auto work = []() -> Task<int> {
    co_await SwitchToWorker();
    co_return 9;
  };
  std::thread::id resumedOn;
  auto body = [&]() -> Task<int> {
    // No explicit switch back is needed: the completion is handed to the main loop, and this line
    // goes on when a frame runs it.
    int v = co_await work();
    resumedOn = std::this_thread::get_id();
    co_return v;
  };
  Task<int> t = body();
  ASSERT_TRUE(RunUntilDone(t));
  EXPECT_EQ(t.Result(), 9);
  EXPECT_EQ(resumedOn, std::this_thread::get_id());
}

}  // namespace
}  // namespace Engine::Async
