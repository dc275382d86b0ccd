// Frame routines: where each wait resumes, nesting, stopping, failures, and awaiting from a coroutine.
#include <coroutine>
#include <stdexcept>

#include "Platform/Core/Routine.h"
#include "Platform/Core/RoutineAwaiter.h"
#include "Platform/Core/Time.h"
#include "tests/Platform/Core/CoreFixture.h"

using namespace Engine;
using CoreTest::Events;
using CoreTest::Probe;

namespace {

// Checks in which frame a routine goes on after a wait, what ends it early and how that end is
// reported. Routines are coroutines started on a probe: they run to their first wait inside
// StartCoroutine and move on when the fixture's loop runs a frame. They report through pointers to
// locals of the test, so those locals must outlive the last resumption. The last test drives a
// routine from a plain coroutine through RoutineAwaiter instead of a finish callback.
class RoutineTest : public CoreTest::CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    runner = &GameObject::Create("runner").AddComponent<Probe>("P");
  }
  // Tests that reset the engine make a new probe of their own after the reset instead of using
  // this one.
  Probe* runner = nullptr;
};

// Records the frame at which the routine goes past its wait.
Routine WaitThenRecord(std::function<Routine()> make, long long* resumedAt) {
  // The factory is called inside the routine and its result is awaited as a nested routine. Taking
  // it by value keeps it in the coroutine frame, as a reference to the caller's temporary would
  // dangle after the first suspension.
  co_yield make();
  *resumedAt = Time::frameCount();
}

// These overloads turn a wait into a routine that does nothing else, so the table can treat them
// alike. The wait is taken by value because the parameter has to live in the coroutine frame while
// the routine is suspended.
Routine Yield(Wait::NextFrameTag w) { co_yield w; }
Routine Yield(WaitForSeconds w) { co_yield w; }
Routine Yield(WaitForSecondsRealtime w) { co_yield w; }
Routine Yield(WaitUntil w) { co_yield std::move(w); }
Routine Yield(WaitWhile w) { co_yield std::move(w); }
Routine Yield(std::shared_ptr<CustomYieldInstruction> w) { co_yield std::move(w); }
Routine TwoFrames() {
  co_yield Wait::NextFrame;
  co_yield Wait::NextFrame;
}

struct Countdown : CustomYieldInstruction {
  int left;
  explicit Countdown(int n) : left(n) {}
  // The wait is asked once at the start and once a frame. Countdown(3) answers true at the start
  // and in frames 1 and 2, then false in frame 3, where the routine resumes.
  bool keepWaiting() override { return left-- > 0; }
};

struct WaitCase {
  const char* name;
  float timeScale;
  std::function<Routine()> make;
  long long expectedFrame;  // frames of 0.125 s; the routine starts before frame 1
};

TEST_F(RoutineTest, WaitsResumeAtTheirFrame) {
  const WaitCase cases[] = {
      {"next frame", 1, [] { return Yield(Wait::NextFrame); }, 1},
      {"seconds", 1, [] { return Yield(WaitForSeconds{0.5f}); }, 4},
      {"seconds at half speed", 0.5f, [] { return Yield(WaitForSeconds{0.5f}); }, 8},
      {"zero seconds still waits a frame", 1, [] { return Yield(WaitForSeconds{0}); }, 1},
      {"realtime seconds ignore a stopped clock", 0, [] { return Yield(WaitForSecondsRealtime{0.5f}); }, 4},
      {"until", 1, [] { return Yield(WaitUntil{[] { return Time::frameCount() >= 3; }}); }, 3},
      {"until, already true", 1, [] { return Yield(WaitUntil{[] { return true; }}); }, 0},
      {"while", 1, [] { return Yield(WaitWhile{[] { return Time::frameCount() < 2; }}); }, 2},
      {"custom wait object", 1, [] { return Yield(std::make_shared<Countdown>(3)); }, 3},
      {"nested routine", 1, [] { return TwoFrames(); }, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Expected frames are counted from the start of a case, so the frame counter has to begin
    // again for each.
    PlayerLoop::ResetEngine();
    auto& p = GameObject::Create("runner").AddComponent<Probe>("P");
    // Set before the start so that the wait runs at this speed from its first frame. At 0.5 a
    // frame adds 0.0625 scaled seconds, and the 0.5 second wait needs eight frames instead of
    // four.
    Time::SetTimeScale(c.timeScale);
    // Zero is a real result, since a condition that already holds lets the routine pass inside
    // StartCoroutine; -1 therefore stands for not resumed.
    long long resumedAt = -1;
    p.StartCoroutine(WaitThenRecord(c.make, &resumedAt));
    // The longest expected wait is eight frames. The bound of ten lets a wait that hangs fail its
    // check instead of looping forever.
    for (int frame = 1; frame <= 10 && resumedAt < 0; ++frame) loop.RunFrame(0.125);
    EXPECT_EQ(resumedAt, c.expectedFrame);
  }
}

TEST_F(RoutineTest, SecondsNeverEndWhileTimeIsStopped) {
  Time::SetTimeScale(0);
  long long resumedAt = -1;
  runner->StartCoroutine(WaitThenRecord([] { return Yield(WaitForSeconds{0.1f}); }, &resumedAt));
  // These frames add up to 2.5 real seconds, far beyond the 0.1 asked for.
  for (int i = 0; i < 20; ++i) loop.RunFrame(0.125);
  EXPECT_EQ(resumedAt, -1);
  // The outer routine and the one it waits for count as one.
  EXPECT_EQ(runner->RunningCoroutineCount(), 1u);
}

// Notes its own destruction so a test can see a stopped routine's frame freed.
struct FrameGuard {
  bool* destroyed;
  ~FrameGuard() { *destroyed = true; }
};

Routine Ticker(int* ticks, bool* destroyed) {
  // The loop below has no exit, so the guard can be destroyed only by freeing the suspended
  // coroutine frame.
  FrameGuard guard{destroyed};
  for (;;) {
    ++*ticks;
    co_yield Wait::NextFrame;
  }
}

struct StopCase {
  const char* name;
  std::function<void(Probe&, RoutineHandle)> stop;
  bool stops;
};

TEST_F(RoutineTest, WhatStopsARoutine) {
  const StopCase cases[] = {
      {"destroying the component", [](Probe& p, RoutineHandle) { Object::DestroyImmediate(&p); }, true},
      {"destroying the object at the end of the frame", [](Probe& p, RoutineHandle) { Object::Destroy(p.gameObject()); },
       true},
      {"deactivating the object", [](Probe& p, RoutineHandle) { p.gameObject()->SetActive(false); }, true},
      {"deactivating a parent",
       [](Probe& p, RoutineHandle) {
         auto& parent = GameObject::Create("parent");
         // The parent is deactivated after the attachment, so the probe's object goes inactive
         // through the hierarchy and not by a call on itself.
         p.transform()->SetParent(parent.transform());
         parent.SetActive(false);
       },
       true},
      {"StopCoroutine", [](Probe& p, RoutineHandle h) { p.StopCoroutine(h); }, true},
      {"StopAllCoroutines", [](Probe& p, RoutineHandle) { p.StopAllCoroutines(); }, true},
      {"disabling the component does not", [](Probe& p, RoutineHandle) { p.SetEnabled(false); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerLoop::ResetEngine();
    auto& p = GameObject::Create("runner").AddComponent<Probe>("P");
    int ticks = 0;
    bool destroyed = false;
    // Starts as true so that the false expected below must have been written by the callback.
    bool finishedWith = true;
    int finishCalls = 0;
    RoutineHandle h = p.StartCoroutine(Ticker(&ticks, &destroyed), [&](bool completed) {
      finishedWith = completed;
      ++finishCalls;
    });
    ASSERT_TRUE(h);
    loop.RunFrame(0.1);
    // One tick comes from StartCoroutine itself, the other from the frame.
    EXPECT_EQ(ticks, 2);
    c.stop(p, h);
    loop.RunFrame(0.1);
    loop.RunFrame(0.1);
    if (c.stops) {
      // A stop that acts at once leaves two ticks. Destroy waits for the end of the frame, so the
      // routine may tick a third time first.
      EXPECT_LE(ticks, 3);
      EXPECT_TRUE(destroyed) << "the routine's frame is freed";
      EXPECT_EQ(finishCalls, 1);
      EXPECT_FALSE(finishedWith);
    } else {
      // Two ticks before the stop and one in each of the two frames after it.
      EXPECT_EQ(ticks, 4);
      EXPECT_EQ(finishCalls, 0);
    }
  }
}

Routine StopsItself(Probe* owner, int* after) {
  co_yield Wait::NextFrame;
  // The routine is running while it is stopped, so its frame must stay alive until the next yield:
  // the line below still uses a parameter stored there. The second increment is never reached.
  owner->StopAllCoroutines();
  ++*after;  // the current step still finishes
  co_yield Wait::NextFrame;
  ++*after;
}

Routine Throws() {
  co_yield Wait::NextFrame;
  // Thrown after a wait, so the failure surfaces inside the loop's frame and not in
  // StartCoroutine.
  throw std::runtime_error("routine failed");
}

TEST_F(RoutineTest, SelfStopAndFailure) {
  int after = 0;
  runner->StartCoroutine(StopsItself(runner, &after));
  bool completed = true;
  auto& other = GameObject::Create("other").AddComponent<Probe>("O");
  other.StartCoroutine(Throws(), [&](bool c) { completed = c; });
  // The self-stop and the throw both happen in the first frame. The other two give a routine that
  // was not really stopped the chance to raise the counter to 2.
  for (int i = 0; i < 3; ++i) loop.RunFrame(0.1);
  EXPECT_EQ(after, 1);
  EXPECT_FALSE(completed);
  EXPECT_EQ(CountLogs(LogType::Exception), 1);
  EXPECT_EQ(runner->RunningCoroutineCount(), 0u);
}

TEST_F(RoutineTest, StartOnAnInactiveObjectIsRefused) {
  runner->gameObject()->SetActive(false);
  bool completed = true;
  // A refused start gives an empty handle and still calls the finish callback with false, so a
  // caller waiting on the callback is not left hanging.
  EXPECT_FALSE(runner->StartCoroutine(TwoFrames(), [&](bool c) { completed = c; }));
  EXPECT_FALSE(completed);
  EXPECT_EQ(CountLogs(LogType::Error), 1);
}

// A minimal eager coroutine standing in for any awaiting caller.
struct Detached {
  struct promise_type {
    Detached get_return_object() { return {}; }
    // With no suspension at either end, the body runs inside the call up to its first real wait,
    // and the coroutine frame frees itself when the body ends. That is why the returned object
    // needs no handle.
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
};

Detached AwaitRoutine(ScriptBehaviour& runner, Routine r, int* result) {
  // One number carries both answers: the frame of resumption if the routine completed, or -100
  // minus that frame if it was stopped.
  bool completed = co_await RoutineAwaiter(runner, std::move(r));
  *result = completed ? Time::frameCount() : -100 - static_cast<int>(Time::frameCount());
}

// The co_return makes this a coroutine; it ends without ever yielding.
Routine NoWait() { co_return; }

TEST_F(RoutineTest, AwaitFromAnyCoroutine) {
  int result = 0;
  AwaitRoutine(*runner, TwoFrames(), &result);
  EXPECT_EQ(result, 0);
  loop.RunFrame(0.1);
  EXPECT_EQ(result, 0);
  loop.RunFrame(0.1);
  EXPECT_EQ(result, 2) << "resumed in the frame the routine ended";

  int immediate = 0;
  AwaitRoutine(*runner, NoWait(), &immediate);
  EXPECT_EQ(immediate, 2) << "a routine that ends at once does not suspend";

  int stopped = 0;
  AwaitRoutine(*runner, TwoFrames(), &stopped);
  loop.RunFrame(0.1);
  // A third frame has run by now, and the awaiter resumes inside this call, with no further frame:
  // -100 - 3 is -103.
  Object::DestroyImmediate(runner->gameObject());
  EXPECT_EQ(stopped, -103) << "a stopped routine resumes the awaiter with false";
}

}  // namespace
