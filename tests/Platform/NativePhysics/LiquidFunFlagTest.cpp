// One observable check for each particle and group flag bit of the solver not seen elsewhere: each case
// runs the same set-up with and without the bit and compares what can be measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Platform/NativePhysics/LiquidFunApi.h"

namespace {

struct P {
  float x, y, vx, vy, w;
};

class Flags : public ::testing::Test {
 protected:
  // No world is made here. A test calls World itself, once for each run it compares.
  void SetUp() override { SetLogHook([](std::int32_t, const char*) {}); }
  void TearDown() override {
    if (world) End(world);
    SetLogHook(nullptr);
  }
  // Ends the previous world first, so a second run within one test starts with no particles or
  // bodies left from the first.
  void World(float gravity) {
    if (world) End(world);
    world = CreateWorld(0, gravity);
    sys = CreateParticleSystem(world, 0.05f, 0.6f, 1, 0);
  }
  // The shape format is a point count followed by x, y pairs, here counter-clockwise. Groups take
  // no position of their own, so cx and cy are what places them.
  static LfHandle Rect(float hw, float hh, float cx = 0, float cy = 0) {
    std::vector<float> v = {4, cx - hw, cy - hh, cx + hw, cy - hh, cx + hw, cy + hh, cx - hw, cy + hh};
    return GetPolygonShapeDef(v.data());
  }
  void Static(float x, float y, float hw, float hh) {
    LfHandle b = CreateBody(world, 0, x, y, 0, 0, 0, 1, 0, 0, 1, 0);
    AddFixture(b, 0, Rect(hw, hh), 1, 0.3f, 0, 0, 0);
  }
  // The floor's top lies at y = 0 and the walls' inner faces at x = -w and x = w. There is no lid;
  // the walls reach 0.5 above h.
  void Container(float w, float h) {
    Static(0, -0.25f, w + 0.5f, 0.25f);
    Static(-w - 0.25f, h / 2, 0.25f, h / 2 + 0.5f);
    Static(w + 0.25f, h / 2, 0.25f, h / 2 + 0.5f);
  }
  LfHandle Group(std::uint32_t flags, std::uint32_t groupFlags, float hw, float hh, float cx, float cy, float vx = 0,
                 float vy = 0, float angular = 0, float stride = 0) {
    return CreateParticleGroup(sys, flags, groupFlags, 0, 1, angular, vx, vy, Rect(hw, hh, cx, cy), 0, 0, 0, 255, stride,
                               0, 0);
  }
  int One(std::uint32_t flags, float x, float y, float vx, float vy) {
    return CreateParticleInSystem(sys, flags, x, y, vx, vy, 0, 0, 0, 255, 0);
  }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) StepWithParticleIterations(world, 1.0f / 60, 6, 2, 2);
  }
  // The result holds the count, then one block per requested field: 2n positions, n weights, 2n
  // velocities. With n = 2 the positions start at index 1, the weights at 5 and the velocities at
  // 7. Changing the switches in the call moves these offsets.
  std::vector<P> All() {
    const float* d = GetParticlesDetails(sys, 1, 0, 0, 1, 1, 0);
    int n = static_cast<int>(d[0]);
    std::vector<P> out(n);
    for (int i = 0; i < n; ++i)
      out[i] = {d[1 + 2 * i], d[2 + 2 * i], d[1 + 3 * n + 2 * i], d[2 + 3 * n + 2 * i], d[1 + 2 * n + i]};
    return out;
  }
  static float MeanWeight(const std::vector<P>& ps) {
    // Needs at least one particle; an empty list would give 0 / 0.
    float s = 0;
    for (const P& p : ps) s += p.w;
    return s / static_cast<float>(ps.size());
  }
  LfHandle world = 0, sys = 0;
};

TEST_F(Flags, ViscousSlowsTheShearBetweenTouchingParticles) {
  auto shear = [&](std::uint32_t flags) {
    World(0);
    // The pair is 0.02 apart and moves in opposite directions, so the relative speed starts at 2.
    // Comparing with an unflagged run cancels the damping that both runs share.
    One(flags, 0, 0, 0, 1);
    One(flags, 0.02f, 0, 0, -1);
    Step(1);
    auto ps = All();
    return std::fabs(ps[0].vy - ps[1].vy);
  };
  EXPECT_LT(shear(32), 0.9f * shear(0));
}

TEST_F(Flags, TensileRoundsABlobWaterLeavesAsItIs) {
  auto corner = [&](std::uint32_t flags) {
    World(0);
    Group(flags, 0, 0.3f, 0.3f, 0, 0);
    Step(120);
    // The farthest particle stands for the corners: in a square of half-width 0.3 they lie near
    // 0.42 from the centre, and rounding the blob draws them in.
    float far = 0;
    for (const P& p : All()) far = std::max(far, std::hypot(p.x, p.y));
    return far;
  };
  EXPECT_LT(corner(128), corner(0) - 0.01f);
}

TEST_F(Flags, PowderAndStaticPressureChangeHowMuchARestingPileIsPressed) {
  auto weight = [&](std::uint32_t flags) {
    World(-10);
    Container(0.5f, 3);
    Group(flags, 0, 0.45f, 0.6f, 0, 0.7f);
    Step(300);
    // A particle's weight grows as its neighbours crowd closer, so the mean after five seconds of
    // settling measures how far the pile is pressed together.
    return MeanWeight(All());
  };
  float water = weight(0);
  EXPECT_GT(weight(64), water + 0.05f) << "powder has no isotropic pressure to hold it up";
  EXPECT_LT(weight(2048), water - 0.02f) << "static pressure holds the pile up";
}

TEST_F(Flags, NothingLeaksBetweenBarrierParticles) {
  World(0);
  // A fence of wall and barrier particles 0.09 apart, and particles shot at it at high speed.
  for (int i = 0; i < 30; ++i) One(4 | 1024, 0, -1.35f + 0.09f * static_cast<float>(i), 0, 0);
  // The shots start at heights from -0.9 to 0.81, inside the fence's span of -1.35 to 1.26, so a
  // straight path cannot go round its ends. At speed 10 they cover the 0.5 to the fence in three
  // steps, which leaves plenty of the 30 for a leak to show.
  for (int i = 0; i < 20; ++i) One(0, -0.5f, -0.9f + 0.09f * static_cast<float>(i), 10, 0);
  Step(30);
  int leaked = 0;
  // The fence itself stays at x = 0 because its particles are walls, so the 0.05 margin keeps it
  // out of the count.
  for (const P& p : All()) leaked += p.x > 0.05f;
  EXPECT_EQ(leaked, 0);
}

TEST_F(Flags, ReactiveSpringParticlesBondWhenTheyTouch) {
  auto apart = [&](std::uint32_t flags) {
    World(0);
    One(flags, -0.2f, 0, 3, 0);
    One(flags, 0.2f, 0, -3, 0);
    Step(20);  // they meet, and reactive ones bond
    // Selections are a count followed by indices, so these pick particle 0 and particle 1. Each is
    // pulled back towards the side it came from, which parts the two unless a bond formed.
    std::int32_t a[] = {1, 0}, b[] = {1, 1};
    for (int i = 0; i < 10; ++i) {
      ApplyForceToSelectedParticles(sys, a, -0.5f, 0);
      ApplyForceToSelectedParticles(sys, b, 0.5f, 0);
      Step(1);
    }
    auto ps = All();
    return std::hypot(ps[0].x - ps[1].x, ps[0].y - ps[1].y);
  };
  EXPECT_LT(apart(8 | 4096), 0.2f);
  EXPECT_GT(apart(8), 0.3f);
}

TEST_F(Flags, RepulsiveGroupsPushEachOtherApart) {
  auto apart = [&](std::uint32_t flags) {
    World(0);
    Group(flags, 0, 0.2f, 0.2f, -0.2f, 0);  // touching: 0.075 apart at the seam
    Group(flags, 0, 0.2f, 0.2f, 0.2f, 0);
    Step(30);
    auto ps = All();
    // Relies on both groups having the same size and on the first group's particles coming first
    // in the buffer. The result is then the distance between the two mean x positions, about 0.4
    // at the start.
    std::size_t half = ps.size() / 2;
    float left = 0, right = 0;
    for (std::size_t i = 0; i < ps.size(); ++i) (i < half ? left : right) += ps[i].x;
    return (right - left) / static_cast<float>(half);
  };
  EXPECT_GT(apart(8192), apart(0) + 0.02f);
}

TEST_F(Flags, ASolidGroupLetsNothingLeakIn) {
  auto depth = [&](std::uint32_t groupFlags) {
    World(0);
    Group(0, groupFlags, 0.3f, 0.3f, 0, 0);
    for (int i = 0; i < 5; ++i) One(0, -0.6f, -0.1f + 0.05f * static_cast<float>(i), 6, 0);
    Step(20);
    auto ps = All();
    float deepest = -1e9f;
    // The five shots were created after the group, so they are the last five entries. The largest
    // x among them tells how far any got past the group's left edge at -0.3.
    for (std::size_t i = ps.size() - 5; i < ps.size(); ++i) deepest = std::max(deepest, ps[i].x);
    return deepest;
  };
  float solid = depth(1), plain = depth(0);
  EXPECT_LT(solid, -0.2f) << "the shot particles stay at the solid group's edge";
  EXPECT_GT(plain, solid + 0.05f);
}

TEST_F(Flags, ARigidGroupKeepsItsShapeWhileItSpins) {
  auto stretch = [&](std::uint32_t groupFlags) {
    World(0);
    Group(0, groupFlags, 0.4f, 0.1f, 0, 0, 0, 0, 6);
    auto before = All();
    // The first and last particles sit near opposite corners of the bar. Their distance does not
    // change under rotation, so what is measured is deformation alone, as a fraction of the
    // starting length.
    float d0 = std::hypot(before.front().x - before.back().x, before.front().y - before.back().y);
    Step(60);
    auto after = All();
    float d1 = std::hypot(after.front().x - after.back().x, after.front().y - after.back().y);
    return std::fabs(d1 - d0) / d0;
  };
  EXPECT_LT(stretch(2), 0.05f);
  EXPECT_GT(stretch(0), 0.2f);
}

}  // namespace
