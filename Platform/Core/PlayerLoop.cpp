// The frame loop: one frame in the documented order, on the manual or the real clock.
#include "Platform/Core/PlayerLoop.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "Platform/Async/MainLoop.h"
#include "Platform/Core/Application.h"
#include "Platform/Core/Screen.h"
#include "Platform/Core/Time.h"
#include "Platform/Core/World.h"
#include "Platform/Log/Debug.h"

namespace Engine {

namespace {
// Drives the engine one frame at a time: the clocks advance first, then fixed steps, updates, late
// updates, rendering and end-of-frame cleanup run in a fixed order. Subsystem callbacks and the
// renderer sit in function-local statics, so they are shared by all PlayerLoop instances and
// outlive an engine reset. The real-clock loop only measures the delta, calls the single-frame
// method and sleeps.
std::function<void()>& StepSlot(PlayerLoop::Step step) {
  // One slot for each Step enumerator, indexed by its value; a new enumerator needs a larger
  // array.
  static std::function<void()> slots[5];
  return slots[static_cast<int>(step)];
}
void RunStep(PlayerLoop::Step step) {
  if (auto& work = StepSlot(step)) {
    try {
      work();
    } catch (const std::exception& e) {
      Debug::LogException(e);
    }
  }
}
}  // namespace

void PlayerLoop::SetStep(Step step, std::function<void()> work) { StepSlot(step) = std::move(work); }

using Async::FramePhase;
using Async::MainLoop;

namespace {
std::function<void()>& FrameRenderer() {
  static std::function<void()> render;
  return render;
}
}  // namespace

PlayerLoop::PlayerLoop() { MainLoop::Instance().BindToCurrentThread(); }
PlayerLoop::~PlayerLoop() = default;

void PlayerLoop::RunFrame(double delta) {
  auto& t = Time::S();
  auto& w = World::S();
  auto& loop = MainLoop::Instance();
  delta = std::max(0.0, delta);

  // 1. time
  ++t.frameCount;
  t.realtime += delta;
  // Real time has already taken the whole delta; only game time is capped, which limits how many
  // fixed steps one long stall can trigger.
  double clamped = std::min(delta, static_cast<double>(t.maximumDelta));
  t.unscaledDelta = clamped;
  t.unscaledTime += clamped;
  t.delta = clamped * t.timeScale;
  t.time += t.delta;
  loop.SetTime(t.time, t.realtime, t.frameCount);
  w.inFrame = true;
  RunStep(Step::Input);
  RunStep(Step::FrameStart);

  // 2. fixed steps
  World::RunStarts();
  // Time left over carries to the next frame: from 0, with a step of 0.02 and time at 0.05, two
  // steps run and 0.01 remains. The small tolerance keeps rounding error from putting off a step
  // that is due.
  while (t.fixedTime + t.fixedDelta <= t.time + 1e-9) {
    t.fixedTime += t.fixedDelta;
    ++w.fixedSteps;
    t.inFixedStep = true;
    World::RunPass(World::Pass::Fixed);
    loop.Signal(FramePhase::FixedStep);
    World::StepRoutines(World::RoutinePhase::Fixed);
    t.inFixedStep = false;
  }
  RunStep(Step::EventSystem);

  // 3. Start, Update
  World::RunStarts();
  // Starts ran just before this pass, so components enabled during the fixed steps get Start
  // before their first Update.
  World::RunPass(World::Pass::Update);
  // 4. work posted from other threads
  loop.Drain();
  // 5. next-frame waits
  loop.Signal(FramePhase::Update);
  World::StepRoutines(World::RoutinePhase::Update);
  RunStep(Step::Animation);
  // 6. LateUpdate
  World::RunPass(World::Pass::Late);
  RunStep(Step::Layout);
  // 7. end of frame
  if (const auto& render = FrameRenderer()) World::Invoke([&] { render(); });
  w.inEndOfFrame = true;
  loop.Signal(FramePhase::EndOfFrame);
  World::StepRoutines(World::RoutinePhase::EndOfFrame);
  // Comes after the end-of-frame routines, so a Destroy they request can still be handled in this
  // frame.
  World::ProcessPendingDestroys();
  World::ProcessSceneOps();
  w.inEndOfFrame = false;
  w.inFrame = false;
  World::CompactWalk();
  World::FreeGraveyardIfIdle();
}

long long PlayerLoop::Run(long long maxFrames, bool paced) {
  using Clock = std::chrono::steady_clock;
  long long frames = 0;
  auto last = Clock::now();
  while ((maxFrames <= 0 || frames < maxFrames) && !Application::isQuitRequested()) {
    auto start = Clock::now();
    int fps = Application::targetFrameRate();
    // The first frame has no predecessor to measure from, so it takes the nominal length, or 0
    // without a target rate. Later deltas run from start to start and so include the sleep.
    double delta = frames == 0 ? (fps > 0 ? 1.0 / fps : 0.0) : std::chrono::duration<double>(start - last).count();
    last = start;
    RunFrame(delta);
    ++frames;
    // The deadline counts from the frame's start, so work time is part of the interval; a frame
    // that overran does not sleep.
    if (paced && fps > 0) std::this_thread::sleep_until(start + std::chrono::duration<double>(1.0 / fps));
  }
  return frames;
}

void PlayerLoop::SetFrameRenderer(std::function<void()> render) { FrameRenderer() = std::move(render); }

void PlayerLoop::ResetEngine() {
  World::ResetRoutines();
  SceneManagement::SceneManager::Reset();
  // Repeated after the scene reset so that routines started during it are cleared too.
  World::ResetRoutines();
  auto& w = World::S();
  w.walk.clear();
  w.startQueue.clear();
  w.fixedSteps = 0;
  w.inFrame = w.inEndOfFrame = false;
  Time::Reset();
  Application::Reset();
  Screen::Reset();
  MainLoop::Instance().Reset();
}

}  // namespace Engine
