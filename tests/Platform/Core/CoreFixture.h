// Shared test fixture: a clean engine per test, captured log entries, and a recording component.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/Async/MainLoop.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/PlayerLoop.h"
#include "Platform/Core/SceneManager.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Log/Debug.h"

namespace CoreTest {

// Gives tests one shared, ordered list of strings to compare against an expected sequence. Probe
// appends its callbacks to the list, and tests may append their own entries, so the relative order
// of engine and test actions shows. CoreFixture empties the list and resets the engine before a
// test, and collects log entries while the test runs. The list is a function-local static in an
// inline function, so every source file that includes this header uses the same one.
inline std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}

// Records every callback as "<tag>.<Callback>"; optional hooks run inside a callback.
class Probe : public Engine::ScriptBehaviour {
 public:
  explicit Probe(std::string tag) : tag_(std::move(tag)) {}
  std::function<void(Probe&)> onAwake, onStart, onUpdate, onLate, onDestroy;
  int updates = 0, fixedUpdates = 0;

 protected:
  void Awake() override { Record("Awake", onAwake); }
  void OnEnable() override { Record("OnEnable", nullptr); }
  void Start() override { Record("Start", onStart); }
  void Update() override {
    ++updates;
    Record("Update", onUpdate);
  }
  void LateUpdate() override { Record("LateUpdate", onLate); }
  void FixedUpdate() override {
    ++fixedUpdates;
    // Off by default: a frame can hold several fixed steps or none, which would clutter the
    // expected lists. The counter rises either way.
    if (recordFixed) Events().push_back(tag_ + ".FixedUpdate");
  }
  void OnDisable() override { Record("OnDisable", nullptr); }
  void OnDestroy() override { Record("OnDestroy", onDestroy); }
  void OnApplicationFocus(bool f) override { Events().push_back(tag_ + ".Focus(" + (f ? "1" : "0") + ")"); }
  void OnApplicationPause(bool p) override { Events().push_back(tag_ + ".Pause(" + (p ? "1" : "0") + ")"); }
  void OnApplicationQuit() override { Events().push_back(tag_ + ".Quit"); }

 public:
  bool recordFixed = false;

 private:
  // The event is stored before the hook runs, so whatever the hook records comes after it.
  void Record(const char* what, const std::function<void(Probe&)>& hook) {
    Events().push_back(tag_ + "." + what);
    if (hook) hook(*this);
  }
  std::string tag_;
};

class CoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::PlayerLoop::ResetEngine();
    // Cleared after the reset, so anything recorded during it is dropped too.
    Events().clear();
    Engine::Debug::SetSink([this](const Engine::LogEntry& e) { logs.push_back(e); });
  }
  void TearDown() override {
    Engine::PlayerLoop::ResetEngine();
    // The sink captures this fixture, so it must be removed before the fixture is gone.
    Engine::Debug::SetSink({});
  }
  // Empties the list as well, so the next call returns only what happened since this one.
  std::vector<std::string> TakeEvents() {
    auto out = Events();
    Events().clear();
    return out;
  }
  int CountLogs(Engine::LogType type) const {
    int n = 0;
    for (auto& e : logs) n += e.type == type;
    return n;
  }

  Engine::PlayerLoop loop;
  std::vector<Engine::LogEntry> logs;
};

}  // namespace CoreTest
