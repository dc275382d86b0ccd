// A test fixture with a fresh engine per test: scenes, objects, time and the main loop start clean, and
// the engine log is captured instead of printed.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Core/PlayerLoop.h"
#include "Platform/Log/Debug.h"

namespace Lumeko::Testing {

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::PlayerLoop::ResetEngine();
    loop_ = std::make_unique<Engine::PlayerLoop>();
    Engine::Debug::SetSink([this](const Engine::LogEntry& e) {
      std::lock_guard lock(logMutex_);
      log_.push_back(e);
    });
  }
  void TearDown() override {
    Engine::Debug::SetSink(nullptr);
    loop_.reset();
    Engine::PlayerLoop::ResetEngine();
  }

  // Frames on the manual clock.
  void Frames(int count, double delta = 1.0 / 60) {
    for (int i = 0; i < count; ++i) loop_->RunFrame(delta);
  }
  std::vector<Engine::LogEntry> Log() {
    std::lock_guard lock(logMutex_);
    return log_;
  }
  void ClearLog() {
    std::lock_guard lock(logMutex_);
    log_.clear();
  }
  std::size_t CountLog(Engine::LogType type, const std::string& needle = {}) {
    std::lock_guard lock(logMutex_);
    std::size_t n = 0;
    for (auto& e : log_) n += (e.type == type && e.message.find(needle) != std::string::npos) ? 1 : 0;
    return n;
  }

  std::unique_ptr<Engine::PlayerLoop> loop_;

 private:
  std::mutex logMutex_;
  std::vector<Engine::LogEntry> log_;
};

}  // namespace Lumeko::Testing
