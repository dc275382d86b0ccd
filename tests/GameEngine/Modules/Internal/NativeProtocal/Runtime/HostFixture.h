// A fake host installed per test, with the bridge's handles looked up on it and the log captured.
#pragma once

#include <gtest/gtest.h>

#include "GameEngine/Framework/Packages/App/Info/Info.h"
#include "GameEngine/Modules/Internal/CustomEventListener/Runtime/CustomEventListener.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostJson.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeAndroid.h"
#include "Platform/Async/MainLoop.h"
#include "Platform/Log/Debug.h"
#include "tests/Support/FakeHost/FakeHost.h"

// Gives each test a new fake host, a captured log and freshly reset process-wide state. SetUp
// installs the host before looking up the bridge's handles, and TearDown uninstalls it and looks
// them up again, so that they don't go on referring to a finished test's host. A derived SetUp
// must call this one first.
class HostFixture : public ::testing::Test {
 protected:
  using FakeHost = Engine::Android::Testing::FakeHost;

  void SetUp() override {
    Engine::Async::MainLoop::Instance().BindToCurrentThread();
    Engine::Async::MainLoop::Instance().Reset();
    Engine::Debug::SetSink([this](const Engine::LogEntry& e) { log.push_back(e); });
    host = FakeHost::Install();
    Lumeko::Modules::Native::NativeAndroid::LookUpHostClasses();
    Lumeko::Modules::Native::NativeAndroid::SupportEngineProtocol = false;
    Lumeko::Modules::Native::NativeAndroid::VERIFY_CALLBACK = nullptr;
    Lumeko::Modules::Native::NativeAndroid::PLAY_MOVIE_CALLBACK = nullptr;
    Lumeko::App::Info::ResetForTests();
    Lumeko::Modules::EventListener::CustomEventListener::ClearAll();
  }
  void TearDown() override {
    FakeHost::Uninstall();
    Lumeko::Modules::Native::NativeAndroid::LookUpHostClasses();
    Lumeko::Modules::Native::NativeAndroid::SupportEngineProtocol = false;
    Lumeko::App::Info::ResetForTests();
    Lumeko::Modules::EventListener::CustomEventListener::ClearAll();
    // The sink captures this fixture, so it must be removed before the fixture and its log are
    // destroyed.
    Engine::Debug::SetSink(nullptr);
  }
  // Matches part of a message in the entries since the last clear; tests clear the log first to
  // tie a match to one call.
  bool Logged(const std::string& part) const {
    for (const auto& e : log) {
      if (e.message.find(part) != std::string::npos) return true;
    }
    return false;
  }
  // A member of a recorded request's argument object, as text.
  static std::string Arg(const FakeHost::Request& r, const std::string& name) {
    namespace J = Lumeko::Modules::Native::HostJson;
    return J::AsText(J::Member(J::Parse(r.query), name)).value_or("<absent>");
  }

  // A test may install another host here, but must then call LookUpHostClasses again.
  std::shared_ptr<FakeHost> host;
  std::vector<Engine::LogEntry> log;
};
