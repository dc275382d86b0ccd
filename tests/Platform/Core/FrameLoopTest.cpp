// Frame order as MainLoop and routines see it, fixed steps, time scale and the clock.
#include <chrono>
#include <cmath>
#include <thread>

#include "Platform/Async/MainLoop.h"
#include "Platform/Core/Application.h"
#include "Platform/Core/Routine.h"
#include "Platform/Core/Time.h"
#include "tests/Platform/Core/CoreFixture.h"

using namespace Engine;
using Async::FramePhase;
using Async::MainLoop;
using CoreTest::Events;
using CoreTest::Probe;
using SceneManagement::LoadSceneMode;
using SceneManagement::Scene;
using SceneManagement::SceneManager;

namespace {

// Drives PlayerLoop by hand with chosen frame lengths and checks what runs, in which order and how
// often. The first test puts callbacks, routines, scheduled work, a posted call, a destroy and a
// scene load into a single frame and compares the whole event list. The others check the number of
// fixed steps under different frame rates and time scales, the cap on long frames, and the pacing
// of Run against the real clock.
class FrameLoopTest : public CoreTest::CoreFixture {};

class Dying : public ScriptBehaviour {
 protected:
  void OnDestroy() override { Events().push_back("V.OnDestroy"); }
};

// Like the two routines below, it yields once and then records, so its event marks where in the
// frame that kind of wait resumes.
Routine AfterNextFrame() {
  co_yield Wait::NextFrame;
  Events().push_back("R.nextFrame");
}
Routine AfterEndOfFrame() {
  co_yield WaitForEndOfFrame{};
  Events().push_back("R.endOfFrame");
}
Routine AfterFixedStep() {
  co_yield WaitForFixedUpdate{};
  Events().push_back("R.fixed");
}

TEST_F(FrameLoopTest, PhasesRunInTheDocumentedOrder) {
  auto& go = GameObject::Create("go");
  auto& a = go.AddComponent<Probe>("A");
  a.recordFixed = true;
  auto& victim = GameObject::Create("victim").AddComponent<Dying>();
  SceneManager::RegisterScene("Next", [](Scene&) { Events().push_back("build:Next"); });
  SceneManager::AddSceneLoaded([](Scene s, LoadSceneMode) { Events().push_back("sceneLoaded:" + s.name()); });
  a.StartCoroutine(AfterNextFrame());
  a.StartCoroutine(AfterEndOfFrame());
  a.StartCoroutine(AfterFixedStep());
  auto& main = MainLoop::Instance();
  main.Schedule(FramePhase::FixedStep, [] { Events().push_back("phase:FixedStep"); });
  main.Schedule(FramePhase::Update, [] { Events().push_back("phase:Update"); });
  main.Schedule(FramePhase::EndOfFrame, [] { Events().push_back("phase:EndOfFrame"); });
  a.onUpdate = [&](Probe&) {
    // Joining here guarantees that the call is posted before Update returns, so "posted" has a
    // fixed place in this frame's list.
    std::thread([] { MainLoop::Instance().Post([] { Events().push_back("posted"); }); }).join();
    // Destroy and the scene load are only requested here; their events come after the end-of-frame
    // work.
    Object::Destroy(&victim);
    SceneManager::LoadScene("Next", LoadSceneMode::Additive);
    EXPECT_EQ(MainLoop::Instance().FrameCount(), 1);
    EXPECT_DOUBLE_EQ(MainLoop::Instance().ScaledTime(), 1.0 / 60);
  };
  // Drops the Awake and OnEnable events recorded while the objects were set up, leaving only the
  // frame's own.
  TakeEvents();
  loop.RunFrame(1.0 / 60);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{
                              "A.Start", "A.FixedUpdate", "phase:FixedStep", "R.fixed", "A.Update", "posted",
                              "phase:Update", "R.nextFrame", "A.LateUpdate", "phase:EndOfFrame", "R.endOfFrame",
                              "V.OnDestroy", "build:Next", "sceneLoaded:Next"}));
}

struct FixedCase {
  double fps;
  float timeScale;
  int seconds;
  int expectedSteps;
};

TEST_F(FrameLoopTest, FixedStepsFollowScaledTime) {
  // Steps are seconds * timeScale * 60: 2 s at 0.5 gives 60. At 20 fps and scale 2 a frame covers
  // 0.1 s of scaled time, so it needs 6 steps, and 20 frames make 120. At 144 fps many frames have
  // no step at all.
  const FixedCase cases[] = {
      {30, 1, 3, 180}, {60, 1, 3, 180}, {144, 1, 3, 180}, {60, 0.5f, 2, 60}, {144, 0, 2, 0}, {20, 2, 1, 120},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fps << " fps, timeScale " << c.timeScale);
    // SetUp runs once for the whole test, so each case needs its own reset to start with zero
    // clocks and counters.
    PlayerLoop::ResetEngine();
    auto& p = GameObject::Create("go").AddComponent<Probe>("A");
    Time::SetTimeScale(c.timeScale);
    int frames = static_cast<int>(c.fps) * c.seconds;
    for (int i = 0; i < frames; ++i) loop.RunFrame(1.0 / c.fps);
    EXPECT_EQ(p.fixedUpdates, c.expectedSteps);
    EXPECT_EQ(p.updates, frames);
    EXPECT_NEAR(Time::time(), c.seconds * c.timeScale, 1e-6);
    EXPECT_NEAR(Time::unscaledTime(), c.seconds, 1e-6);
    EXPECT_EQ(Time::frameCount(), frames);
  }
}

TEST_F(FrameLoopTest, LongFramesAreCappedByMaximumDeltaTime) {
  auto& p = GameObject::Create("go").AddComponent<Probe>("A");
  // No delta time is negative, so -1 left in either variable would show that its callback never
  // ran.
  float seen = -1, seenFixed = -1;
  p.onUpdate = [&](Probe&) { seen = Time::deltaTime(); };
  struct FixedProbe : ScriptBehaviour {
    float* out;
    explicit FixedProbe(float* o) : out(o) {}
    void FixedUpdate() override { *out = Time::deltaTime(); }
  };
  GameObject::Create("f").AddComponent<FixedProbe>(&seenFixed);
  // The 2 s frame is cut to 1/3 s of game time, which holds 20 steps of 1/60 s, while the real
  // time still advances by the full 2 s.
  loop.RunFrame(2.0);
  EXPECT_FLOAT_EQ(seen, 1.0f / 3);
  EXPECT_FLOAT_EQ(seenFixed, 1.0f / 60) << "deltaTime reads the fixed step inside FixedUpdate";
  EXPECT_EQ(p.fixedUpdates, 20);
  EXPECT_DOUBLE_EQ(Time::realtimeSinceStartup(), 2.0);
}

TEST_F(FrameLoopTest, RealClockIsPacedToTheTargetFrameRate) {
  Application::SetTargetFrameRate(50);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(loop.Run(5, true), 5);
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Five frames at 50 per second take 0.1 s, less 5 ms of tolerance. There is no upper bound,
  // because a busy machine may take longer.
  EXPECT_GE(took, 5 * 0.02 - 0.005);
  EXPECT_EQ(Time::frameCount(), 5);
}

}  // namespace
