// Test fixture for async code: binds the main loop to the test thread, captures the log, and simulates
// frames the way the frame loop drives MainLoop (SetTime, fixed step, drain, update, end of frame).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Async/MainLoop.h"
#include "Platform/Async/Task.h"
#include "Platform/Log/Debug.h"

namespace Engine::Async::Testing {

enum class Step { None, FixedStep, Drain, Update, EndOfFrame };

class AsyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loop().BindToCurrentThread();
    loop().Reset();
    loop().SetTime(0, 0, 0);
    Debug::SetSink([this](const LogEntry& e) {
      std::lock_guard lock(logMutex_);
      logged_.push_back(e);
    });
  }
  void TearDown() override {
    loop().Reset();
    Debug::SetSink({});
  }

  static MainLoop& loop() { return MainLoop::Instance(); }

  // One simulated frame; `step` tells callbacks where in the frame they run.
  void Frame() {
    scaled_ += dt * timeScale;
    real_ += dt;
    ++frame;
    loop().SetTime(scaled_, real_, frame);
    step = Step::FixedStep;
    loop().Signal(FramePhase::FixedStep);
    step = Step::Drain;
    loop().Drain();
    step = Step::Update;
    loop().Signal(FramePhase::Update);
    step = Step::EndOfFrame;
    loop().Signal(FramePhase::EndOfFrame);
    step = Step::None;
  }

  // Pumps frames until the task is done or `limit` of wall time passed.
  template <class T>
  bool RunUntilDone(const Task<T>& task, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!task.IsDone() && std::chrono::steady_clock::now() < until) {
      Frame();
      if (!task.IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return task.IsDone();
  }

  std::vector<LogEntry> Logged() {
    std::lock_guard lock(logMutex_);
    return logged_;
  }
  std::vector<LogEntry> LoggedOfType(LogType type) {
    std::vector<LogEntry> out;
    for (auto& e : Logged())
      if (e.type == type) out.push_back(e);
    return out;
  }

  double dt = 0.25;
  double timeScale = 1.0;
  long long frame = 0;
  Step step = Step::None;

 private:
  double scaled_ = 0, real_ = 0;
  std::mutex logMutex_;
  std::vector<LogEntry> logged_;
};

}  // namespace Engine::Async::Testing
