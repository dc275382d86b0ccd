// Small engine pieces: Hermite float curves, routines stopped by name, hide flags.
#include <cmath>
#include <limits>

#include "Platform/Core/AnimationCurve.h"
#include "Platform/Core/Routine.h"
#include "tests/Platform/Core/CoreFixture.h"

using namespace Engine;

namespace {

// Checks three independent engine pieces. The curve test runs a table of times against expected
// values, inside and outside the key range. The routine test counts how often named coroutines
// resume before and after being stopped by name, and the last test shows that a hidden object can
// still be found.
TEST(AnimationCurveTest, HermiteBetweenKeysClampedOutside) {
  // With flat tangents the value is 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625.
  AnimationCurve ease{{{0, 0, 0, 0}, {1, 1, 0, 0}}};     // smoothstep
  AnimationCurve line = AnimationCurve::Linear(0, 0, 2, 4);
  // An infinite tangent makes the segment a step: the value stays 1 at 0.9, although the next key
  // holds 3.
  AnimationCurve step{{{0, 1, 0, std::numeric_limits<float>::infinity()}, {1, 3, 0, 0}}};
  struct Case {
    const char* name;
    const AnimationCurve* curve;
    float t, want;
  };
  const AnimationCurve none{};
  const AnimationCurve one{{{5, 7, 0, 0}}};
  const Case cases[] = {
      {"ease start", &ease, 0, 0},        {"ease middle", &ease, 0.5f, 0.5f}, {"ease quarter", &ease, 0.25f, 0.15625f},
      {"before the first key", &ease, -3, 0}, {"after the last key", &ease, 9, 1}, {"linear", &line, 0.5f, 1},
      {"linear end", &line, 2, 4},        {"no keys", &none, 1, 0},           {"one key", &one, -1, 7},
      {"stepped", &step, 0.9f, 1},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.curve->Evaluate(c.t), c.want, 1e-6) << c.name;
}

class NamedRoutines : public CoreTest::CoreFixture {};

// Increments before its first yield, so starting it already counts once. Two routines given the
// same pointer add to one total: 2 * (1 + 2 frames) = 6.
Routine Count(int* n) {
  for (;;) {
    ++*n;
    co_yield Wait::NextFrame;
  }
}

TEST_F(NamedRoutines, StopCoroutineByNameStopsEveryRoutineOfThatName) {
  auto& go = GameObject::Create("host");
  auto& b = go.AddComponent<CoreTest::Probe>("P");
  int spin = 0, other = 0;
  b.StartCoroutine("Spin", Count(&spin));
  b.StartCoroutine("Spin", Count(&spin));
  b.StartCoroutine("Other", Count(&other));
  for (int i = 0; i < 2; ++i) loop.RunFrame(0.016f);
  int before = spin;
  EXPECT_EQ(before, 6);  // two routines, run at once and in two frames
  b.StopCoroutine("Spin");
  for (int i = 0; i < 2; ++i) loop.RunFrame(0.016f);
  EXPECT_EQ(spin, before);
  EXPECT_GT(other, 2);
  b.StopCoroutine("Nothing");  // no routine of that name: nothing happens
  // Both "Spin" routines are gone from the count, and the unknown name left "Other" running.
  EXPECT_EQ(b.RunningCoroutineCount(), 1u);
}

TEST_F(NamedRoutines, HideFlagsAreKept) {
  auto& go = GameObject::Create("drop");
  EXPECT_EQ(go.hideFlags(), HideFlags::None);
  go.SetHideFlags(HideFlags::HideInHierarchy);
  EXPECT_EQ(go.hideFlags(), HideFlags::HideInHierarchy);
  EXPECT_EQ(GameObject::Find("drop"), &go);  // hidden from the editor's views only
}

}  // namespace
