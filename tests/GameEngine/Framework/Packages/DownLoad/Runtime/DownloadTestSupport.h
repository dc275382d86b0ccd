// Shared by the download tests and the fetch tool: the facade started as at launch, and a frame pump.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "GameEngine/Framework/Packages/App/Util/Bootstrapper.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Bootstrapper.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/DL.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ChecksumVerifyRegistry.h"
#include "Platform/Async/MainLoop.h"

namespace Lumeko::Tests {

// Back to a fresh process: no facade members, no verifiers, "DL" registered as the launch does.
inline void StartDownloadEngine() {
  Lumeko::DownLoad::DL::ResetForTests();
  Lumeko::DownLoad::Default::ChecksumVerifyRegistry::Purge();
  Lumeko::App::Util::Bootstrapper::ClearForTests();
  Lumeko::App::Util::Bootstrapper::AddBootstrapper("DL", std::make_shared<Lumeko::DownLoad::Bootstrapper>());
  Engine::Async::MainLoop::Instance().BindToCurrentThread();
}

// Runs frames (drain, update signal) until `done` or the limit; false on the limit.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  auto& loop = Engine::Async::MainLoop::Instance();
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    loop.Drain();
    loop.Signal(Engine::Async::FramePhase::Update);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Starts a download through the facade and runs frames until it is done or the limit passes; null
// when the facade is not started.
inline std::shared_ptr<Lumeko::DownLoad::IDownloadDetail> DownloadAndWait(
    const std::string& url, const std::string& dest, std::shared_ptr<Lumeko::DownLoad::ComplexDownloadOptions> options,
    std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  auto job = Lumeko::DownLoad::DL::DownloadFile(url, dest, std::move(options));
  if (job) PumpUntil([&] { return job->IsDone(); }, limit);
  return job;
}

inline void PumpFor(std::chrono::milliseconds time) {
  const auto end = std::chrono::steady_clock::now() + time;
  PumpUntil([&] { return std::chrono::steady_clock::now() >= end; }, time + std::chrono::seconds(1));
}

}  // namespace Lumeko::Tests
