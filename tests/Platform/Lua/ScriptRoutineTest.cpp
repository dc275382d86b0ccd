// Script enumerators run as frame routines; host tasks and wait types seen from scripts.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/PlayerLoop.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Core/Time.h"
#include "Platform/Log/Debug.h"
#include "Platform/Lua/ClassBinder.h"
#include "Platform/Lua/LuaEnv.h"
#include "Platform/Lua/ScriptRoutine.h"

namespace {

using namespace Engine::Lua;

class Runner : public Engine::ScriptBehaviour {};

// An empty type that gives the static methods bound below a class name for scripts to call them
// through.
struct TaskSource {};

// A host awaitable of a higher layer, made a wait through AddWaitType.
struct Gate {
  bool open = false;
};

// One source shared by the C++ tests and the bound "Pending" method. The binding calls this
// function whenever a script asks for the task, so after SetUp assigns a new source scripts get an
// unfinished task again.
Engine::Async::TaskCompletionSource<int>& Pending() {
  static Engine::Async::TaskCompletionSource<int> source;
  return source;
}

// The static flag lets the registrations run once per process, although SetUp calls this for each
// test. They have to outlast a single LuaEnv, since later tests build a new one without binding
// again.
void Bindings() {
  static bool done = false;
  if (done) return;
  done = true;
  Bind<Engine::WaitForSeconds>("Engine.WaitForSeconds").Factory([](float s) { return Engine::WaitForSeconds{s}; });
  Bind<Gate>("Lumeko.Test.Gate").Field("open", &Gate::open).Constructor<>();
  // The predicate answers "keep waiting", so a closed gate returns true and holds the routine.
  AddWaitType<Gate>([](const Gate& g) { return !g.open; });
  Bind<TaskSource>("Lumeko.Test.TaskSource")
      .StaticMethod("Pending", [] { return Pending().GetTask(); })
      .StaticMethod("Done", [] { return Engine::Async::Task<std::string>::FromResult("ready"); })
      .StaticMethod("Nothing", [] { return Engine::Async::CompletedTask(); })
      .StaticMethod("Failed", [] {
        return Engine::Async::Task<int>::FromException(std::make_exception_ptr(std::runtime_error("no luck")));
      });
}

class ScriptRoutines : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::PlayerLoop::ResetEngine();
    Bindings();
    Pending() = Engine::Async::TaskCompletionSource<int>();
    Engine::Debug::SetSink([this](const Engine::LogEntry& e) { logs.push_back(e.message); });
    runner = &Engine::GameObject::Create("runner").AddComponent<Runner>();
    env = std::make_unique<LuaEnv>();
  }
  // The sink holds `this`, so it must be removed before the fixture dies. It goes last so that
  // messages logged while the environment and the engine shut down still reach a living `logs`.
  void TearDown() override {
    env.reset();
    Engine::PlayerLoop::ResetEngine();
    Engine::Debug::SetSink({});
  }
  // Starts the script enumerator `expr` and returns the frame in which it ended (-1: not within 20).
  long long EndFrame(const std::string& expr, const std::function<void(long long)>& perFrame = {}) {
    LuaTable e = env->DoString("return " + expr)[0].As<LuaTable>();
    long long endedAt = -1;
    bool completed = false;
    // The first step runs inside StartCoroutine, so the callback can fire before any frame has
    // run. That is how an enumerator that ends at once reports frame 0.
    runner->StartCoroutine(RunEnumerator(e), [&](bool ok) {
      endedAt = Engine::Time::frameCount();
      completed = ok;
    });
    for (long long f = 1; f <= 20 && endedAt < 0; ++f) {
      // A frame of 0.125 s is exact in binary, so waits add up without rounding: 0.5 s is four
      // frames.
      loop.RunFrame(0.125);
      // The hook runs after frame f, so a change it makes is first seen by the routine in frame f
      // + 1.
      if (perFrame) perFrame(f);
    }
    // A failed end is folded into the result as -100 minus the frame: -100 for a failure in the
    // first step, -103 for one in frame 3. It cannot be mistaken for the -1 of a routine that is
    // still running.
    if (!completed && endedAt >= 0) return -100 - endedAt;
    return endedAt;
  }

  Engine::PlayerLoop loop;
  Runner* runner = nullptr;
  std::unique_ptr<LuaEnv> env;
  std::vector<std::string> logs;
};

// An enumerator over a list of values to wait on, in script form.
const char* kSeq = R"(
  function Seq(...)
    local items, i = {...}, 0
    return { MoveNext = function(self) i = i + 1; self.Current = items[i]; return i <= #items end }
  end
)";

TEST_F(ScriptRoutines, EnumeratorsWaitOnWhatTheyYield) {
  env->DoString(kSeq);
  struct Case {
    const char* enumerator;
    long long endFrame;
  };
  // The first step is frame 0. Seq(1, 2, 3) yields in frames 0, 1 and 2 and ends in 3. In the
  // nested case the inner sequence ends in frame 2 and the outer one yields 3 in that same frame,
  // so nesting costs no extra frame. The last case waits two frames twice, 0 to 2 and 2 to 4.
  const Case cases[] = {
      {"Seq()", 0},                                           // ends in its first step
      {"Seq(false)", 1},                                      // anything else waits a frame
      {"Seq(1, 2, 3)", 3},
      {"Seq(CS.Engine.WaitForSeconds(0.5))", 4},
      {"Seq(Seq(1, 2), 3)", 3},                              // nested enumerators run to their end
      {"Seq(CS.Lumeko.Test.TaskSource.Done())", 0},         // a finished task does not wait
      {"{ MoveNext = function(self) self.n = (self.n or 0) + 1 return self.n < 3 end,"
       "  Current = function(self) return CS.Engine.WaitForSeconds(0.25) end }", 4},
  };
  for (const Case& c : cases) {
    // The reset puts the frame count back to 0 so that the end frames compare across cases. The
    // runner is made again because the old pointer belongs to the engine state before the reset;
    // the Lua global Seq lives in `env` and stays.
    Engine::PlayerLoop::ResetEngine();
    runner = &Engine::GameObject::Create("runner").AddComponent<Runner>();
    EXPECT_EQ(EndFrame(c.enumerator), c.endFrame) << c.enumerator;
  }
}

TEST_F(ScriptRoutines, TasksAndWaitTypesHoldTheRoutineUntilDone) {
  env->DoString(kSeq);
  EXPECT_EQ(EndFrame("Seq(CS.Lumeko.Test.TaskSource.Pending())", [](long long f) {
              if (f == 5) Pending().SetResult(1);
            }),
            6);
  Engine::PlayerLoop::ResetEngine();
  runner = &Engine::GameObject::Create("runner").AddComponent<Runner>();
  env->DoString("G = CS.Lumeko.Test.Gate()");
  // G is a Lua global so that the waiting routine and the chunk run after frame 2 touch the same
  // gate. It opens after frame 2, and the routine ends in frame 3.
  EXPECT_EQ(EndFrame("Seq(G)", [this](long long f) {
              if (f == 2) env->DoString("G.open = true");
            }),
            3);
}

TEST_F(ScriptRoutines, ALuaErrorEndsTheRoutineAsFailed) {
  long long r = EndFrame("{ MoveNext = function() error('step broke') end }");
  EXPECT_EQ(r, -100);
  bool logged = false;
  for (auto& m : logs) logged |= m.find("step broke") != std::string::npos;
  EXPECT_TRUE(logged);
}

// An enumerator whose Current is itself, or a new enumerator at every step, nests without end within one
// step: the routine fails with a logged error instead of growing until memory runs out.
TEST_F(ScriptRoutines, EndlessNestingFailsTheRoutine) {
  env->DoString("function Deeper() return { MoveNext = function() return true end, Current = Deeper } end");
  for (const char* endless : {"{ MoveNext = function() return true end, Current = function(self) return self end }",
                              "Deeper()"}) {
    // Without this the error logged for the first enumerator would satisfy the check for the
    // second.
    logs.clear();
    EXPECT_EQ(EndFrame(endless), -100) << endless;
    bool logged = false;
    for (auto& m : logs) logged |= m.find("routines nested deeper than") != std::string::npos;
    EXPECT_TRUE(logged) << endless << ": " << (logs.empty() ? "" : logs.back());
  }
}

TEST_F(ScriptRoutines, TasksShowTheirStateAndResult) {
  env->DoString("T = CS.Lumeko.Test.TaskSource P = T.Pending()");
  struct Case {
    const char* expr;
    const char* expect;
  };
  // Turns a value or a raised error into one string: tostring makes nil "nil" and true "true", and
  // a LuaException becomes "error: " plus its text, so one comparison serves both outcomes.
  auto eval = [this](const char* expr) {
    try {
      return env->DoString(std::string("return tostring(") + expr + ")")[0].As<std::string>();
    } catch (const LuaException& e) {
      return std::string("error: ") + e.what();
    }
  };
  EXPECT_EQ(eval("P.IsDone"), "false");
  EXPECT_NE(eval("P.Result").find("error: "), std::string::npos);  // not done yet
  // P was fetched before this, so the checks below also show that a task object already held by a
  // script follows its source.
  Pending().SetResult(42);
  const Case cases[] = {
      {"P.IsDone", "true"},
      {"P.IsCompletedSuccessfully", "true"},
      {"P.Result", "42"},
      {"P.Exception", "nil"},
      {"T.Done().Result", "ready"},
      {"T.Nothing().Result", "nil"},
      {"T.Failed().IsFaulted", "true"},
      {"T.Failed().Exception", "no luck"},
  };
  for (const Case& c : cases) EXPECT_EQ(eval(c.expr), c.expect) << c.expr;
  // Reading Result of a failed task raises an error that carries the message, while Exception
  // above returns the bare text.
  std::string failed = eval("T.Failed().Result");
  EXPECT_NE(failed.find("no luck"), std::string::npos) << failed;
}

}  // namespace
