// YieldAndCallback from scripts: a plain value, a wait object, a script routine, and no callback.
#include <gtest/gtest.h>

#include <string>

#include "Platform/Core/Time.h"

#include "tests/Support/Surface/SurfaceFixture.h"

namespace {

class Runner : public Lumeko::Testing::SurfaceFixture {
 protected:
  void SetUp() override {
    SurfaceFixture::SetUp();
    env->DoString(R"(
      Runner = CS.Lumeko.Framework.XLuas.CoroutineRunner.Instance
      Time = CS.Engine.Time
      function wait(value) calledAt = nil Runner:YieldAndCallback(value, function() calledAt = Time.frameCount end) end
      -- A script routine: MoveNext/Current, yielding a wait object and then nothing.
      function routine()
        local steps = { CS.Engine.WaitForSeconds(0.25), 0 }
        local i = 0
        return { MoveNext = function(self) i = i + 1 self.Current = steps[i] return i <= #steps end }
      end
    )");
  }
  long long CalledAt() {
    auto v = Eval("calledAt");
    return v.IsNil() ? -1 : v.As<long long>();
  }
};

TEST_F(Runner, WaitsThenCalls) {
  struct Case {
    const char* value;
    long long frame;  // the frame count at the callback, with 0.1 s frames from frame 1
  };
  const Case cases[] = {
      {"7", 2},                                       // a plain value: one frame
      {"nil", 2},
      {"CS.Engine.WaitForSeconds(0.35)", 5},          // 0.4 s is the first frame past 0.35
      {"CS.Engine.WaitForEndOfFrame()", 2},           // called between frames: the end of the next one
      {"routine()", 5},                               // 0.25 s wait, then one frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Frames(1, 0.1);
    long long start = Engine::Time::frameCount();
    env->DoString(std::string("wait(") + c.value + ")");
    EXPECT_EQ(CalledAt(), -1);  // never at once
    Frames(8, 0.1);
    ASSERT_NE(CalledAt(), -1);
    EXPECT_EQ(CalledAt() - start + 1, c.frame);
  }
}

TEST_F(Runner, MissingCallbackFailsAfterTheWait) {
  env->DoString("Runner:YieldAndCallback(CS.Engine.WaitForSeconds(0.2), nil)");
  Frames(1, 0.1);
  EXPECT_EQ(CountLog(Engine::LogType::Exception, "no callback"), 0u);
  Frames(3, 0.1);
  EXPECT_EQ(CountLog(Engine::LogType::Exception, "no callback"), 1u);
}

}  // namespace
