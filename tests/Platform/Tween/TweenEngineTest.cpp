// Tween engine: values over time by kind, ids and kill, dead handles, sequences, delays, loops, time,
// tweens that die with their linked object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Core/GameObject.h"
#include "Platform/Core/Time.h"
#include "Platform/Tween/TweenEngine.h"
#include "tests/Support/Frames/EngineFixture.h"

namespace {

using namespace Engine;
using namespace Engine::Tweening;

// Tweens live in engine-wide state, so it is cleared on both sides of a test. The base fixture is
// set up first and torn down last, which keeps the engine around while the tweens are cleared.
class TweenTest : public Lumeko::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    TweenEngine::Clear();
  }
  void TearDown() override {
    TweenEngine::Clear();
    EngineFixture::TearDown();
  }
  // Whole frames of 0.1 s on the manual clock.
  void Tenths(int n) { Frames(n, 0.1); }
};

TEST_F(TweenTest, ValuesOfEachKindMoveLinearlyAndEndExactly) {
  float f = -1;
  int i = -1;
  double dbl = -1;
  Vector3 v{};
  Color c{};
  Rect r{};
  RectOffset o{};
  Color2 c2{};
  // The tween is taken by value because it is a handle: setting the ease on the copy changes the
  // running tween. With linear easing, half the time means half the distance.
  auto lin = [](Tween t) { t.SetEase(Ease::Linear); };
  lin(TweenEngine::To<float>([] { return 0.0f; }, [&](float x) { f = x; }, 10.0f, 1));
  lin(TweenEngine::To<int>([] { return 0; }, [&](int x) { i = x; }, 10, 1));
  lin(TweenEngine::To<double>([] { return 0.0; }, [&](double x) { dbl = x; }, 10.0, 1));
  lin(TweenEngine::To<Vector3>([] { return Vector3{}; }, [&](Vector3 x) { v = x; }, Vector3{10, 20, 30}, 1));
  lin(TweenEngine::To<Color>([] { return Color{}; }, [&](Color x) { c = x; }, Color{1, 1, 1, 1}, 1));
  lin(TweenEngine::To<Rect>([] { return Rect{}; }, [&](Rect x) { r = x; }, Rect{10, 10, 100, 100}, 1));
  lin(TweenEngine::To<RectOffset>([] { return RectOffset{}; }, [&](RectOffset x) { o = x; }, RectOffset{10, 20, 30, 40}, 1));
  lin(TweenEngine::To<Color2>([] { return Color2{}; }, [&](Color2 x) { c2 = x; }, Color2{{1, 0, 0, 1}, {0, 1, 0, 1}}, 1));

  Tenths(5);  // the tick runs after Update in each frame: 0.5 s have passed
  EXPECT_NEAR(f, 5, 1e-4);
  EXPECT_EQ(i, 5);
  EXPECT_NEAR(dbl, 5, 1e-4);
  EXPECT_NEAR(v.z, 15, 1e-3);
  EXPECT_NEAR(c.a, 0.5, 1e-4);
  EXPECT_NEAR(r.width, 50, 1e-3);
  // The fourth number is the bottom edge, so it has gone from 0 to 20 on its way to 40.
  EXPECT_EQ(o.bottom, 20);
  EXPECT_NEAR(c2.cb.g, 0.5, 1e-4);

  // This makes 1.1 s in all, one frame beyond the end, so rounding in the summed 0.1 steps cannot
  // leave a tween short. The values must stop at their targets and not run on to 11.
  Tenths(6);
  EXPECT_EQ(f, 10);
  EXPECT_EQ(i, 10);
  EXPECT_EQ(v, (Vector3{10, 20, 30}));
  EXPECT_EQ(o, (RectOffset{10, 20, 30, 40}));
  EXPECT_EQ(TweenEngine::TotalActiveTweens(), 0);  // auto-kill
}

TEST_F(TweenTest, RotationToEulerEnd) {
  Quaternion q{};
  TweenEngine::ToEuler([] { return Quaternion::identity(); }, [&](Quaternion x) { q = x; }, Vector3{0, 0, 90}, 1)
      .SetEase(Ease::Linear);
  Tenths(5);
  EXPECT_NEAR(q.eulerAngles().z, 45, 1e-2);
  Tenths(6);
  EXPECT_NEAR(q.eulerAngles().z, 90, 1e-2);
}

TEST_F(TweenTest, KillByIdCountsAndCompletesWhenAsked) {
  struct Case {
    bool complete;
    float expectedValue;
    int expectedCompletions;
  };
  for (Case c : {Case{false, 0, 0}, Case{true, 10, 2}}) {
    SCOPED_TRACE(c.complete);
    // Leftovers from the previous case would change the counts below.
    TweenEngine::Clear();
    float a = 0, b = 0, other = 0;
    int completions = 0;
    auto make = [&](float& sink) {
      return TweenEngine::To<float>([] { return 0.0f; }, [&sink](float v) { sink = v; }, 10.0f, 1)
          .OnComplete([&] { ++completions; });
    };
    make(a).SetId(std::string("fade"));
    make(b).SetId(std::string("fade"));
    make(other).SetId(7);
    // No frame has run, so a plain kill leaves both values at 0 and calls no completion callback.
    // Completing first writes the end value 10 and calls back once for each of the two tweens.
    EXPECT_EQ(TweenEngine::Kill(std::string("fade"), c.complete), 2);
    EXPECT_EQ(a, c.expectedValue);
    EXPECT_EQ(b, c.expectedValue);
    EXPECT_EQ(completions, c.expectedCompletions);
    // A killed tween is no longer found by its id, so a repeat counts 0. The tween with the
    // integer id 7 was not touched by the string id and is still there to be killed.
    EXPECT_EQ(TweenEngine::Kill(std::string("fade"), c.complete), 0);
    EXPECT_EQ(TweenEngine::Kill(8, false), 0);
    EXPECT_EQ(TweenEngine::Kill(7, false), 1);
    EXPECT_EQ(TweenEngine::TotalActiveTweens(), 0);
  }
}

TEST_F(TweenTest, DeadHandleNeverReachesTheSlotsNextTween) {
  float first = 0, second = 0;
  Tweener old = TweenEngine::To<float>([] { return 0.0f; }, [&](float v) { first = v; }, 1.0f, 1);
  old.Kill();
  Tweener fresh = TweenEngine::To<float>([] { return 0.0f; }, [&](float v) { second = v; }, 1.0f, 1);
  // Sharing a slot is the point of the test: with equal indices, the old handle must be told apart
  // from the new one by something other than its index.
  EXPECT_EQ(old.index(), fresh.index());  // the slot was reused
  EXPECT_FALSE(old.IsActive());
  // Calls on a dead handle do nothing yet still chain. Had any of them got through, the new tween
  // would be paused, carry the id "x", or have jumped to its end value.
  old.SetId(std::string("x")).Pause();
  old.Kill(true);
  EXPECT_TRUE(fresh.IsActive());
  EXPECT_TRUE(fresh.IsPlaying());
  EXPECT_EQ(fresh.StringId(), nullptr);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(first, 0);
}

TEST_F(TweenTest, SequenceRunsCallbacksAtTheirTimesAndNestedTweens) {
  std::vector<std::pair<std::string, long long>> seen;
  float nested = 0;
  Sequence s = TweenEngine::CreateSequence();
  s.AppendCallback([&] { seen.emplace_back("a", Time::frameCount()); });
  s.AppendInterval(0.25f);
  s.AppendCallback([&] { seen.emplace_back("b", Time::frameCount()); });
  s.Append(TweenEngine::To<float>([] { return 0.0f; }, [&](float v) { nested = v; }, 4.0f, 0.4f).SetEase(Ease::Linear));
  s.AppendCallback([&] { seen.emplace_back("c", Time::frameCount()); });
  s.OnComplete([&] { seen.emplace_back("done", Time::frameCount()); });
  // The callbacks take no time, so the length is the 0.25 s gap plus the 0.4 s tween.
  EXPECT_FLOAT_EQ(s.Duration(), 0.65f);
  EXPECT_EQ(TweenEngine::TotalActiveTweens(), 1);  // nested tweens belong to the sequence

  Tenths(1);
  // A callback at time 0 waits for the first tick; it does not run while the sequence is being
  // built.
  ASSERT_EQ(seen.size(), 1u);
  Tenths(2);  // 0.3 s: b has fired, nested at 0.05 s of 0.4
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].first, "b");
  // The nested tween has run 0.05 of its 0.4 s, an eighth of the way to 4, which is 0.5.
  EXPECT_NEAR(nested, 0.5, 1e-3);
  // At 0.7 s the sequence has passed its 0.65 s end, so the last callback and the completion both
  // fire, in that order, and the nested tween rests exactly on 4.
  Tenths(4);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[2].first, "c");
  EXPECT_EQ(seen[3].first, "done");
  EXPECT_EQ(nested, 4);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, DelayLoopsAndUnscaledTime) {
  float delayed = 0, yoyo = 0, independent = 0;
  TweenEngine::To<float>([] { return 0.0f; }, [&](float v) { delayed = v; }, 1.0f, 1).SetEase(Ease::Linear).SetDelay(0.5f);
  TweenEngine::To<float>([] { return 0.0f; }, [&](float v) { yoyo = v; }, 1.0f, 0.5f)
      .SetEase(Ease::Linear)
      .SetLoops(2, LoopType::Yoyo);
  // The scale applies to tweens that already exist as well, so the two made above stand still. The
  // next one opts out with SetUpdate(true) and follows unscaled time.
  Time::SetTimeScale(0);
  TweenEngine::To<float>([] { return 0.0f; }, [&](float v) { independent = v; }, 1.0f, 1).SetEase(Ease::Linear).SetUpdate(true);
  Tenths(7);
  EXPECT_NEAR(delayed, 0, 1e-4);  // scaled time stands still
  EXPECT_NEAR(independent, 0.7, 1e-3);
  Time::SetTimeScale(1);
  Tenths(7);  // 0.7 s scaled: 0.2 s past the delay; yoyo at 0.7 of 1.0 total, going back
  EXPECT_NEAR(delayed, 0.2, 1e-3);
  // The first 0.5 s leg went up to 1; 0.2 s of the second leg is 40% of the way back, leaving 0.6.
  EXPECT_NEAR(yoyo, 0.6, 1e-3);
  // Two yoyo loops end where they started, so the final value is 0 and not the target 1.
  Tenths(4);
  EXPECT_EQ(yoyo, 0);
}

TEST_F(TweenTest, ThrowingCallbackIsLoggedAndOthersRun) {
  int ran = 0;
  // Both calls fall due at the same time and the throwing one is registered first, so the counter
  // shows that its exception did not stop the rest.
  TweenEngine::DelayedCall(0.1f, [] { throw std::runtime_error("boom"); });
  TweenEngine::DelayedCall(0.1f, [&] { ++ran; });
  Tenths(2);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(CountLog(LogType::Exception, "boom"), 1u);
}

TEST_F(TweenTest, StartUpSettingsApplyToNewTweens) {
  TweenEngine::Init(false, true, LogBehaviour::Default);
  TweenEngine::SetLogBehaviour(LogBehaviour::Verbose);
  TweenEngine::SetDefaultEaseType(Ease::Linear);
  TweenEngine::SetDefaultAutoKill(false);
  float v = 0;
  // The tween is made after the defaults were changed and sets neither ease nor auto-kill itself,
  // so both have to come from the settings.
  Tweener t = TweenEngine::To<float>([] { return 0.0f; }, [&](float x) { v = x; }, 1.0f, 1);
  Tenths(5);
  EXPECT_NEAR(v, 0.5, 1e-4);  // linear by default now
  Tenths(6);
  EXPECT_TRUE(t.IsActive());  // not auto-killed
  // At 1.1 s the tween is finished but keeps its slot, so its handle can still be asked about it.
  EXPECT_TRUE(t.IsComplete());
  EXPECT_EQ(TweenEngine::Settings().logBehaviour, LogBehaviour::Verbose);
  EXPECT_FALSE(TweenEngine::Settings().recycleTweens);
}

// A tween linked to an object dies at the first tick after the object is gone, without completing and
// without setting its value again: quietly in safe mode, else with a warning.
TEST_F(TweenTest, ALinkedTweenDiesWithItsObject) {
  struct Case {
    const char* why;
    bool safeMode, immediate, unlink;
    bool dies;
  } cases[] = {
      {"safe mode, destroyed at the end of the frame", true, false, false, true},
      {"safe mode, destroyed at once", true, true, false, true},
      {"without safe mode: a warning", false, true, false, true},
      {"unlinked again: runs on", false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TweenEngine::Clear();
    ClearLog();
    // This changes the engine's shared settings, so the test puts safe mode back on after the last
    // case.
    TweenEngine::Settings().safeMode = c.safeMode;
    GameObject& bar = GameObject::Create("bar");
    float v = 0;
    int completed = 0, killed = 0;
    Tweener t = TweenEngine::To<float>([] { return 0.0f; }, [&](float x) { v = x; }, 10.0f, 1);
    t.SetEase(Ease::Linear).OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
    t.SetLink(&bar);
    // A null link detaches the tween, and destroying the object must then no longer matter to it.
    if (c.unlink) t.SetLink(nullptr);
    Tenths(3);
    EXPECT_NEAR(v, 3, 1e-3);
    if (c.immediate)
      Object::DestroyImmediate(&bar);
    else
      Object::Destroy(&bar);
    // A deferred destroy takes effect at the end of a frame, so the tween may tick once more and
    // move from 3 to 4. The value is noted after that frame.
    Tenths(1);
    float at = v;
    // The total is now 1.4 s, past the 1 s duration, so a tween that was still alive would have
    // reached 10 and completed.
    Tenths(10);
    if (c.dies) {
      EXPECT_LE(at, 4 + 1e-3) << "at most the frame the object went in";
      EXPECT_EQ(v, at) << "no value set after the object is gone";
      EXPECT_FALSE(t.IsActive());
      EXPECT_EQ(completed, 0);
      EXPECT_EQ(killed, 1);
    } else {
      EXPECT_EQ(v, 10);
      EXPECT_EQ(completed, 1);
    }
    EXPECT_EQ(TweenEngine::TotalActiveTweens(), 0);
    EXPECT_EQ(CountLog(LogType::Warning, "linked object was destroyed"), c.dies && !c.safeMode ? 1u : 0u);
  }
  TweenEngine::Settings().safeMode = true;
}

// Only the linked tween goes; another on a live object runs to its end.
TEST_F(TweenTest, OnlyTheTweensOfTheDestroyedObjectDie) {
  GameObject& gone = GameObject::Create("gone");
  GameObject& kept = GameObject::Create("kept");
  float a = 0, b = 0;
  TweenEngine::To<float>([] { return 0.0f; }, [&](float x) { a = x; }, 1.0f, 1).SetEase(Ease::Linear).SetLink(&gone);
  TweenEngine::To<float>([] { return 0.0f; }, [&](float x) { b = x; }, 1.0f, 1).SetEase(Ease::Linear).SetLink(&kept);
  // The object goes before the first tick, so its tween never writes a value while the other
  // finishes.
  Object::DestroyImmediate(&gone);
  Tenths(11);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
}

}  // namespace
