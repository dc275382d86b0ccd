// Shared preferences for the fake host: "base/getSharedPreferences" and "base/setSharedPreferences"
// answered from one map, as the desktop host answers them (the value as the reply's data text).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostJson.h"
#include "tests/Support/FakeHost/FakeHost.h"

namespace Engine::Android::Testing {

// Keeps preferences in one map that the code under test reaches through two host routes and the
// test through Set and Get. The constructor registers both handlers, and each holds the state by
// shared pointer, so they keep working if this object goes away before the host. The state has its
// own mutex, since the host runs handlers outside its lock. A second instance on the same host
// takes over both routes.
class FakeHostPrefs {
 public:
  explicit FakeHostPrefs(FakeHost& host) : state_(std::make_shared<State>()) {
    namespace J = Lumeko::Modules::Native::HostJson;
    auto state = state_;
    host.OnRoute("base/getSharedPreferences", [state](const FakeHost::Request& r) -> std::optional<std::string> {
      auto key = J::AsText(J::Member(J::Parse(r.query), "key")).value_or("");
      std::lock_guard lock(state->mutex);
      auto it = state->values.find(key);
      // An unknown key still gets a status 1 reply; only Get reports it as absent, with nullopt.
      std::string data = it == state->values.end() ? "" : it->second;
      return R"({"status":1,"message":"","data":)" + FakeHost::Quote(data) + "}";
    });
    host.OnRoute("base/setSharedPreferences", [state](const FakeHost::Request& r) -> std::optional<std::string> {
      auto args = J::Parse(r.query);
      auto key = J::AsText(J::Member(args, "key")).value_or("");
      std::lock_guard lock(state->mutex);
      state->values[key] = J::AsText(J::Member(args, "value")).value_or("");
      // Counts requests from the code under test, even ones that repeat the stored value; Set does
      // not count.
      ++state->writes;
      return R"({"status":1,"message":"","data":""})";
    });
  }
  void Set(const std::string& key, const std::string& value) {
    std::lock_guard lock(state_->mutex);
    state_->values[key] = value;
  }
  std::optional<std::string> Get(const std::string& key) const {
    std::lock_guard lock(state_->mutex);
    auto it = state_->values.find(key);
    if (it == state_->values.end()) return std::nullopt;
    return it->second;
  }
  int Writes() const {
    std::lock_guard lock(state_->mutex);
    return state_->writes;
  }

 private:
  struct State {
    std::mutex mutex;
    std::map<std::string, std::string> values;
    int writes = 0;
  };
  std::shared_ptr<State> state_;
};

}  // namespace Engine::Android::Testing
