// Awaits a frame routine from any C++20 coroutine (e.g. an Engine::Async::Task):
//   bool completed = co_await Engine::RoutineAwaiter(runner, MyRoutine());
// The routine runs on `runner`; the awaiting coroutine resumes on the main thread, in place, when the
// routine ends (true) or is stopped, throws or cannot start (false). Awaiting does not suspend when the
// routine ends during its first step. If the awaiting coroutine is destroyed first, nothing is resumed.
// Awaited as an lvalue, Error() then gives the exception that ended the routine.
#pragma once

#include <coroutine>
#include <exception>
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
    runner_->StartCoroutine(std::move(routine_), [s = state_](bool completed, std::exception_ptr error) {
      s->completed = completed;
      s->error = std::move(error);
      s->finished = true;
      if (!s->inSuspend && !s->abandoned) s->awaiting.resume();
    });
    state_->inSuspend = false;
    return !state_->finished;
  }
  bool await_resume() const noexcept { return state_->completed; }
  // The exception that ended the routine, once awaited; null when it ended otherwise.
  std::exception_ptr Error() const { return state_->error; }

 private:
  struct State {
    std::coroutine_handle<> awaiting;
    bool inSuspend = false, finished = false, completed = false, abandoned = false;
    std::exception_ptr error;
  };
  ScriptBehaviour* runner_;
  Routine routine_;
  std::shared_ptr<State> state_;
};

}  // namespace Engine
