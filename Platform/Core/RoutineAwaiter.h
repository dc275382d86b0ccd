// Awaits a frame routine from any C++20 coroutine (e.g. an Engine::Async::Task):
//   bool completed = co_await Engine::RoutineAwaiter(runner, MyRoutine());
// The routine runs on `runner`; the awaiting coroutine resumes on the main thread, in place, when the
// routine ends (true) or is stopped, throws or cannot start (false). Awaiting does not suspend when the
// routine ends during its first step. If the awaiting coroutine is destroyed first, nothing is resumed.
#pragma once

#include <coroutine>
#include <memory>

#include "Platform/Core/Routine.h"
#include "Platform/Core/ScriptBehaviour.h"

namespace Engine {

class RoutineAwaiter {
 public:
  RoutineAwaiter(ScriptBehaviour& runner, Routine routine)
      : runner_(&runner), routine_(std::move(routine)), state_(std::make_shared<State>()) {}
  RoutineAwaiter(RoutineAwaiter&&) = default;
  ~RoutineAwaiter() {
    if (state_) state_->abandoned = true;
  }

  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<> awaiting) {
    state_->awaiting = awaiting;
    state_->inSuspend = true;
    runner_->StartCoroutine(std::move(routine_), [s = state_](bool completed) {
      s->completed = completed;
      s->finished = true;
      if (!s->inSuspend && !s->abandoned) s->awaiting.resume();
    });
    state_->inSuspend = false;
    return !state_->finished;
  }
  bool await_resume() const noexcept { return state_->completed; }

 private:
  struct State {
    std::coroutine_handle<> awaiting;
    bool inSuspend = false, finished = false, completed = false, abandoned = false;
  };
  ScriptBehaviour* runner_;
  Routine routine_;
  std::shared_ptr<State> state_;
};

}  // namespace Engine
