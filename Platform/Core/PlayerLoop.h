// The frame loop: runs frames on the manual clock (tests) or the real clock (the player).
//
// One frame, in this order (MainLoop is Engine::Async::MainLoop):
//  1. Advance time (see Time.h); MainLoop::SetTime(time, realtimeSinceStartup, frameCount); Step::Input
//     (device events, touch phases), Step::FrameStart.
//  2. Pending Start calls; then each fixed step due (fixed time advances by fixedDeltaTime while it
//     stays <= time): FixedUpdate of components, MainLoop::Signal(FixedStep), routines waiting for
//     WaitForFixedUpdate; then Step::EventSystem (the UI event system's input modules).
//  3. Pending Start calls (components enabled since), then Update.
//  4. MainLoop::Drain(): work posted from other threads, once per frame.
//  5. MainLoop::Signal(Update), then routines waiting for the next frame, seconds or a condition;
//     Step::Animation.
//  6. LateUpdate, then Step::Layout (the UI layouts marked dirty).
//  7. The frame renderer (when one is installed) draws the frame (cameras by depth, then overlay canvases); MainLoop::Signal(EndOfFrame), routines
//     waiting for the end of the frame, pending Destroy, then queued scene loads and unloads; destroyed
//     objects' memory is freed last.
// Walks are safe against components and objects added, enabled, disabled or destroyed during them.
#pragma once

#include <functional>

namespace Engine {

class PlayerLoop {
 public:
  // Binds MainLoop to the calling thread, which becomes the main thread.
  PlayerLoop();
  ~PlayerLoop();
  PlayerLoop(const PlayerLoop&) = delete;
  PlayerLoop& operator=(const PlayerLoop&) = delete;

  // One frame on the manual clock: `delta` seconds of raw time have passed.
  void RunFrame(double delta);
  // Frames on the real clock until `maxFrames` ran (0: no limit) or Application::Quit(); paced to
  // Application::targetFrameRate unless `paced` is false. Returns the number of frames run.
  long long Run(long long maxFrames, bool paced);

  // Resets the whole engine state: scenes and objects, routines, Time, Application, Screen and MainLoop.
  // The frame renderer stays.
  static void ResetEngine();

  // Draws each frame before the end-of-frame waits resume, so what they read is the finished frame.
  // Null removes it. A renderer that throws is logged; the frame goes on.
  static void SetFrameRenderer(std::function<void()> render);
  // Per-frame work of the subsystems above Core (the audio mixer, animators), one callback per step, set
  // once by the subsystem and kept across ResetEngine. A callback that throws is logged.
  enum class Step { FrameStart, Animation, Input, EventSystem, Layout };
  static void SetStep(Step step, std::function<void()> work);

 private:
  double realTime_ = 0;
};

}  // namespace Engine
