// Fixture of the request-layer tests: a fresh engine, the "Request" module registered, the fake host
// installed with its host-callback object, and helpers that pump frames until a condition holds.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "GameEngine/Framework/Packages/App/Util/Bootstrapper.h"
#include "GameEngine/Framework/Packages/Log/Runtime/Level.h"
#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Framework/Packages/Net/Runtime/Bootstrapper.h"
#include "GameEngine/Framework/Packages/Net/Runtime/Default/LKServerDataRequest.h"
#include "GameEngine/Framework/Packages/Net/Runtime/Request.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeAndroid.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativePluginEventHandler.h"
#include "tests/Support/FakeHost/FakeHost.h"
#include "tests/Support/Frames/EngineFixture.h"

namespace Lumeko::Testing {

class NetFixture : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Log::LogManager::Default().SetLevel(Log::Level::ALL);
    host_ = Engine::Android::Testing::FakeHost::Install();
    Modules::Native::NativeAndroid::LookUpHostClasses();
    NativePluginEventHandler::Instance();
    Net::Request::ResetForTests();
    Net::Default::LKServerDataRequest::ClearForTests();
    App::Util::Bootstrapper::ClearForTests();
    App::Util::Bootstrapper::AddBootstrapper("Request", std::make_shared<Net::Bootstrapper>());
  }
  void TearDown() override {
    Net::Default::LKServerDataRequest::ClearForTests();
    Net::Request::ResetForTests();
    App::Util::Bootstrapper::ClearForTests();
    Engine::Android::Testing::FakeHost::Uninstall();
    EngineFixture::TearDown();
  }

  // Runs frames (with real time passing) until `done` holds; false after `limit`.
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  std::shared_ptr<Engine::Android::Testing::FakeHost> host_;
};

}  // namespace Lumeko::Testing
