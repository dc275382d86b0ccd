// A host task as scripts see it ("Engine.Async.Task"): done and failure flags, the result, and a wait
// a script routine can yield. Any Task<T> a bound member returns crosses as one.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "Platform/Async/Task.h"
#include "Platform/Core/Routine.h"

extern "C" {
#include <lua.h>
}

namespace Engine::Lua {

template <class T, class Enable>
struct Stack;

class ScriptTask : public CustomYieldInstruction {
 public:
  template <class T>
  explicit ScriptTask(Async::Task<T> task)
      : done_([task] { return task.IsValid() && task.IsDone(); }),
        status_([task] { return task.IsValid() ? Status(task) : 0; }),
        error_([task] { return task.IsValid() ? task.Exception() : std::exception_ptr(); }),
        push_([task](lua_State* L) -> int {
          if constexpr (std::is_void_v<T>) {
            task.Result();  // rethrows a failure
            return 0;
          } else {
            Stack<std::remove_cvref_t<T>, void>::Push(L, task.Result());
            return 1;
          }
        }) {}

  bool IsDone() const { return done_(); }
  bool IsCompletedSuccessfully() const { return status_() == 1; }
  bool IsFaulted() const { return status_() == 2; }
  bool IsCanceled() const { return status_() == 3; }
  // The failure's text once faulted or canceled; empty otherwise.
  std::string ErrorMessage() const;
  // Pushes the result (nothing for Task<void>); throws std::logic_error while running and the failure
  // once failed. Returns the count pushed.
  int PushResult(lua_State* L) const { return push_(L); }

  bool keepWaiting() override { return !IsDone(); }

 private:
  template <class T>
  static int Status(const Async::Task<T>& t) {
    if (t.IsCompletedSuccessfully()) return 1;
    if (t.IsFaulted()) return 2;
    if (t.IsCanceled()) return 3;
    return 0;
  }
  std::function<bool()> done_;
  std::function<int()> status_;
  std::function<std::exception_ptr()> error_;
  std::function<int(lua_State*)> push_;
};

template <class T>
struct Stack<Async::Task<T>, void> {
  static void Push(lua_State* L, const Async::Task<T>& t) {
    Stack<std::shared_ptr<ScriptTask>, void>::Push(L, std::make_shared<ScriptTask>(t));
  }
};

}  // namespace Engine::Lua
