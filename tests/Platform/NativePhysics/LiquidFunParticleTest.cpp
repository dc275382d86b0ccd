// liquidfundll's particle solver through its exports: one observable check per flag bit, groups
// (fill, join, delete, rigid, solid), lifetimes and limits, queries, two-way coupling and the buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Platform/NativePhysics/LiquidFunApi.h"

namespace {

std::vector<std::string> g_log;
// The hook has no fixture to write to, so the messages go into a vector at namespace scope, which
// SetUp empties for each test.
void Capture(std::int32_t, const char* message) { g_log.push_back(message); }

struct P {
  float x, y, vx, vy, weight;
  int r, g, b, a, user;
};

class Particles : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLogHook(&Capture);
    g_log.clear();
    world = CreateWorld(0, -10);
    sys = CreateParticleSystem(world, 0.05f, 0.6f, 1, 0);
    ASSERT_NE(sys, 0);
  }
  void TearDown() override {
    if (world) End(world);
    SetLogHook(nullptr);
  }
  LfHandle Static(float x, float y, float hw, float hh) {
    LfHandle b = CreateBody(world, 0, x, y, 0, 0, 0, 1, 0, 0, 1, 0);
    AddFixture(b, 0, Rect(hw, hh), 1, 0.3f, 0, 0, 0);
    return b;
  }
  // The format is a point count and then x, y pairs. The offset matters for groups, which take
  // their place from the shape; bodies leave it at 0 and are placed by their own position.
  static LfHandle Rect(float hw, float hh, float cx = 0, float cy = 0) {
    std::vector<float> v = {4, cx - hw, cy - hh, cx + hw, cy - hh, cx + hw, cy + hh, cx - hw, cy + hh};
    return GetPolygonShapeDef(v.data());
  }
  // A closed container: floor and walls around [-w, w] x [0, h].
  void Container(float w, float h) {
    Static(0, -0.25f, w + 0.5f, 0.25f);
    Static(-w - 0.25f, h / 2, 0.25f, h / 2 + 0.5f);
    Static(w + 0.25f, h / 2, 0.25f, h / 2 + 0.5f);
    Static(0, h + 0.25f, w + 0.5f, 0.25f);
  }
  LfHandle Group(std::uint32_t flags, std::uint32_t groupFlags, float hw, float hh, float cx, float cy,
                 int r = 50, int g = 100, int b = 200, float stride = 0, int user = 0) {
    return CreateParticleGroup(sys, flags, groupFlags, 0, 1, 0, 0, 0, Rect(hw, hh, cx, cy), r, g, b, 255, stride, 0, user);
  }
  void Step(int n = 1, int iterations = 2) {
    for (int i = 0; i < n; ++i) StepWithParticleIterations(world, 1.0f / 60, 6, 2, iterations);
  }
  // Walks the blocks in the order in which the export lays them out: positions, colours, weights,
  // velocities, user data. A field switched off takes no room. With n = 2 the blocks start at
  // indices 1, 5, 13, 15 and 19, so changing a switch means changing the pointer steps too.
  std::vector<P> All() {
    const float* d = GetParticlesDetails(sys, 1, 1, 0, 1, 1, 1);
    int n = static_cast<int>(d[0]);
    std::vector<P> out(n);
    const float* pos = d + 1;
    const float* col = pos + 2 * n;
    const float* w = col + 4 * n;
    const float* vel = w + n;
    const float* ud = vel + 2 * n;
    for (int i = 0; i < n; ++i)
      out[i] = {pos[2 * i], pos[2 * i + 1], vel[2 * i], vel[2 * i + 1], w[i], static_cast<int>(col[4 * i]),
                static_cast<int>(col[4 * i + 1]), static_cast<int>(col[4 * i + 2]), static_cast<int>(col[4 * i + 3]),
                static_cast<int>(ud[i])};
    return out;
  }
  // Needs a non-empty list, since both iterators are dereferenced.
  static float Extent(const std::vector<P>& ps, bool x) {
    auto [lo, hi] = std::minmax_element(ps.begin(), ps.end(), [x](const P& a, const P& b) { return x ? a.x < b.x : a.y < b.y; });
    return x ? hi->x - lo->x : hi->y - lo->y;
  }
  LfHandle world = 0, sys = 0;
};

TEST_F(Particles, WaterSettlesInAClosedBoxLosingNoParticle) {
  Container(1, 2);
  Group(0, 0, 0.4f, 0.4f, -0.5f, 1.4f);
  int n = GetNumberOfParticles(sys);
  ASSERT_GT(n, 80);
  // Ten seconds of settling. The block covers 0.64 square units, which spread over a floor 2 wide
  // is a layer about 0.32 deep, well under the 0.6 allowed below.
  Step(600);
  auto ps = All();
  ASSERT_EQ(static_cast<int>(ps.size()), n);
  float speed = 0;
  for (const P& p : ps) {
    EXPECT_GT(p.x, -1.0f);
    EXPECT_LT(p.x, 1.0f);
    EXPECT_GT(p.y, 0.0f);
    EXPECT_LT(p.y, 2.0f);
    speed += std::hypot(p.vx, p.vy);
  }
  EXPECT_LT(speed / n, 0.2f);           // settled
  EXPECT_GT(Extent(ps, true), 1.6f);    // spread over the floor
  EXPECT_LT(Extent(ps, false), 0.6f);   // and flat
}

TEST_F(Particles, WallsNeverMoveAndZombiesGoNextStep) {
  Group(4, 0, 1.0f, 0.05f, 0, 0);
  int wallCount = GetNumberOfParticles(sys);
  std::int32_t zombie = CreateParticleInSystem(sys, 2, 3, 3, 0, 0, 255, 0, 0, 255, 0);
  // New particles are appended, so the index returned equals the count before the call.
  EXPECT_EQ(zombie, wallCount);
  Group(0, 0, 0.1f, 0.1f, 0, 0.5f);  // water falls onto the walls
  auto before = All();
  Step(120);
  auto after = All();
  ASSERT_EQ(after.size() + 1, before.size());  // the zombie went
  // The walls were created first, so they keep their indices when the zombie behind them is
  // removed and the water moves up by one. Their positions are compared exactly because walls must
  // not drift at all.
  for (int i = 0; i < wallCount; ++i) {
    EXPECT_EQ(after[i].x, before[i].x);
    EXPECT_EQ(after[i].y, before[i].y);
  }
  for (std::size_t i = wallCount; i < after.size(); ++i) {
    // Water near the ends of the wall, at x = -1 and x = 1, may run over the edge and fall, so
    // only the middle part is checked.
    if (std::fabs(after[i].x) < 0.9f) {
      EXPECT_GT(after[i].y, 0.0f) << "water passed through the walls";
    }
  }
}

TEST_F(Particles, ElasticKeepsItsShapeWaterDoesNot) {
  Container(3, 2);
  LfHandle jelly = Group(16, 0, 0.3f, 0.3f, -2, 0.5f);
  Group(0, 0, 0.3f, 0.3f, 2, 0.5f);
  // Both groups have the same shape and size, so half the count is the jelly, and it comes first
  // because it was created first.
  int nJelly = GetNumberOfParticles(sys) / 2;
  (void)jelly;
  Step(240);
  auto ps = All();
  std::vector<P> j(ps.begin(), ps.begin() + nJelly), w(ps.begin() + nJelly, ps.end());
  EXPECT_GT(Extent(j, false), 0.4f);  // still standing
  EXPECT_LT(Extent(w, false), 0.3f);  // water collapsed
}

TEST_F(Particles, BuoyancyALightBoxFloatsAHeavyOneSinks) {
  Container(1.5f, 3);
  Group(0, 0, 1.45f, 0.6f, 0, 0.65f);
  // Boxes start at y = 1.6 with half-height 0.2, clear of the water block, whose top is at 1.25.
  auto box = [&](float density, float x) {
    LfHandle b = CreateBody(world, 1, x, 1.6f, 0, 0.5f, 0.5f, 1, 0, 0, 1, 0);
    AddFixture(b, 0, Rect(0.2f, 0.2f), density, 0.3f, 0, 0, 0);
    return b;
  };
  LfHandle light = box(0.5f, -0.7f), heavy = box(2, 0.7f);
  Step(600);
  const LfHandle both[2] = {light, heavy};
  // Three floats per body, x, y and angle, so p[1] is the light box's height and p[4] the heavy
  // one's. A box resting on the floor has its centre at 0.2, and the settled water is about 1.16
  // deep.
  const float* p = GetAllBodyInfo(both, 2);
  EXPECT_GT(p[1], 0.9f) << "the light box floats";
  EXPECT_LT(p[4], 0.45f) << "the heavy box sinks to the floor";
}

TEST_F(Particles, ColoursConvergeUnderColourMixing) {
  Static(0, -0.25f, 2, 0.25f);
  Group(256, 0, 0.2f, 0.2f, -0.2f, 0.3f, 255, 0, 0);
  Group(256, 0, 0.2f, 0.2f, 0.2f, 0.3f, 0, 0, 255);
  Step(240);
  auto ps = All();
  // Red starts at 255 in one group and 0 in the other. A lowest value above 0 means that even the
  // bluest particle has taken up some red, and a range under 200 that the extremes have drawn
  // together.
  int lo = 255, hi = 0;
  for (const P& p : ps) {
    lo = std::min(lo, p.r);
    hi = std::max(hi, p.r);
  }
  EXPECT_LT(hi - lo, 200) << "the reds mixed";
  EXPECT_GT(lo, 0);
}

TEST_F(Particles, FlagBitsWithObservableEffects) {
  // Zero gravity for the pair tests below.
  End(world);
  // Stored back into the fixture's members so that TearDown ends this world instead of the one
  // SetUp made.
  world = CreateWorld(0, 0);
  sys = CreateParticleSystem(world, 0.05f, 0.6f, 1, 0);
  // Springs hold a pulled pair together; unbonded water does not.
  auto pulled = [&](std::uint32_t flags) {
    // The rectangle spans x from -0.02 to 0.1 and is 0.04 high, so a stride of 0.08 leaves room
    // for just two particles, at x = 0 and x = 0.08.
    LfHandle g = CreateParticleGroup(sys, flags, 0, 0, 1, 0, 0, 0, Rect(0.06f, 0.02f, 0.04f), 0, 0, 0, 255, 0.08f, 0, 0);
    int n = GetNumberOfParticles(sys);
    EXPECT_EQ(n, 2);
    std::int32_t first[] = {1, n - 2}, second[] = {1, n - 1};
    ApplyForceToSelectedParticles(sys, first, -1, 0);
    ApplyForceToSelectedParticles(sys, second, 1, 0);
    Step(30);
    auto ps = All();
    float d = std::hypot(ps[n - 1].x - ps[n - 2].x, ps[n - 1].y - ps[n - 2].y);
    // Deleted particles leave during the next step. Without both lines the second run would find
    // the first pair still there and its count of 2 would fail.
    DeleteParticlesInGroup(g);
    Step(1);
    return d;
  };
  float spring = pulled(8), water = pulled(0);
  EXPECT_LT(spring, 0.15f);
  EXPECT_GT(water, 0.3f);
}

TEST_F(Particles, TheRecorderReportsListenedContactsOnly) {
  LfHandle rec = SetContactListener(world);
  Static(0, -0.25f, 2, 0.25f);
  // Particle 0 carries both listener bits and particle 1 the particle-contact bit alone, so a
  // fixture contact may name only particle 0 and a particle contact only the pair 0 and 1.
  CreateParticleInSystem(sys, 16384 | 32768, -0.5f, 0.2f, 0, 0, 0, 0, 0, 255, 0);
  CreateParticleInSystem(sys, 32768, -0.5f, 0.3f, 0, 0, 0, 0, 0, 255, 0);
  CreateParticleInSystem(sys, 0, 0.5f, 0.2f, 0, 0, 0, 0, 0, 255, 0);  // lands unreported
  int pf = 0, pp = 0;
  for (int i = 0; i < 60; ++i) {
    Step();
    // Read after every step because the recorder holds the contacts begun in the step just run;
    // reading once at the end would miss the landing.
    const float* c = UpdateContactListener(rec);
    int nPF = static_cast<int>(c[1]), nPP = static_cast<int>(c[2]);
    pf += nPF;
    pp += nPP;
    // Three counts lead the buffer, followed by 11 floats per fixture contact, 6 per particle and
    // fixture contact and 3 per particle pair. The offset skips the counts and the first block.
    const float* r = c + 3 + 11 * static_cast<int>(c[0]);
    for (int k = 0; k < nPF; ++k) EXPECT_EQ(r[6 * k + 1], 0.0f);  // only particle 0 listens to fixtures
    for (int k = 0; k < nPP; ++k) EXPECT_EQ(r[6 * nPF + 3 * k + 1] + r[6 * nPF + 3 * k + 2], 1.0f);  // 0 and 1
  }
  EXPECT_GE(pf, 1);  // begun contacts: once per touch
  EXPECT_GE(pp, 1);
}

TEST_F(Particles, GroupsFillTheirShapeOnTheStrideAndJoinKeepsBothHandles) {
  LfHandle a = Group(0, 0, 0.25f, 0.25f, 0, 5, 255, 255, 255, 0.1f);
  int n = GetNumberOfParticles(sys);
  EXPECT_EQ(n, 25);  // a 0.5 square at stride 0.1
  LfHandle b = Group(0, 0, 0.25f, 0.25f, 3, 5, 255, 255, 255, 0.1f);
  LfHandle c = Group(0, 0, 0.25f, 0.25f, 6, 5, 255, 255, 255, 0.1f);
  JoinParticleGroups(sys, a, b);
  JoinParticleGroups(sys, b, c);  // b names the merged group: the third spawn still joins
  // Clears what came before, so the check below covers the two position lookups alone.
  g_log.clear();
  const float* pos = GetParticleGroupPosition(b);
  EXPECT_NEAR(pos[0], 3, 0.05f);  // the centre of all three
  const float* pa = GetParticleGroupPosition(a);
  EXPECT_NEAR(pa[0], 3, 0.05f);
  EXPECT_TRUE(g_log.empty());
  // c is a third name for the merged group, so this empties all three spawns at once.
  DeleteParticlesInGroup(c);
  Step(1);
  EXPECT_EQ(GetNumberOfParticles(sys), 0);
  g_log.clear();
  GetParticleGroupVelocity(a);  // the empty group went with its handles
  EXPECT_FALSE(g_log.empty());
}

TEST_F(Particles, LifetimesAndTheParticleLimit) {
  SetMaxParticleCount(sys, 3);
  // Only the first particle gets a lifetime: 0.05 s, or three steps.
  for (int i = 0; i < 3; ++i) CreateParticleInSystem(sys, 0, static_cast<float>(i), 0, 0, 0, 0, 0, 0, 255, i == 0 ? 0.05f : 0);
  Step(1);
  // A full system drops its oldest for a new one.
  EXPECT_GE(CreateParticleInSystem(sys, 0, 9, 9, 0, 0, 0, 0, 0, 255, 0), 0);
  Step(5);
  EXPECT_EQ(GetNumberOfParticles(sys), 3);
  SetDestructionByAge(sys, 0);
  EXPECT_EQ(CreateParticleInSystem(sys, 0, 9, 9, 0, 0, 0, 0, 0, 255, 0), -1);  // refused instead
  // Expired particles die by age; lifetime 0 is forever.
  SetDestructionByAge(sys, 1);
  // A limit of 0 lifts the cap; otherwise the next particle would push out an old one and the
  // count would not show the expiry by itself.
  SetMaxParticleCount(sys, 0);
  CreateParticleInSystem(sys, 0, 5, 5, 0, 0, 0, 0, 0, 255, 0.1f);
  int before = GetNumberOfParticles(sys);
  // A lifetime of 0.1 s is six steps, so twelve leave a margin.
  Step(12);
  EXPECT_EQ(GetNumberOfParticles(sys), before - 1);
}

TEST_F(Particles, QueriesAndTheirBuffers) {
  Group(0, 0, 0.2f, 0.2f, 0, 0, 1, 2, 3, 0.1f, 7);
  LfHandle probe = Rect(0.5f, 0.5f);
  const std::int32_t* in = GetParticlesInShape(sys, probe, 0, 0, 0);
  EXPECT_EQ(in[0], GetNumberOfParticles(sys));
  EXPECT_EQ(GetParticlesInShape(sys, probe, 5, 5, 0)[0], 0);  // {0}
  // The leading 3 is the count; the indices are 0, 999 and -4, of which only 0 exists.
  std::int32_t pick[] = {3, 0, 999, -4};
  // Only colour and user data are requested, so after the count come four colour values at 1 to 4
  // and the user value at 5.
  const float* sel = GetSelectedParticlesDetails(sys, pick, 0, 1, 0, 0, 0, 1);
  ASSERT_EQ(sel[0], 1.0f);  // indices it lacks are skipped
  EXPECT_EQ(sel[1], 1.0f);
  EXPECT_EQ(sel[4], 255.0f);
  EXPECT_EQ(sel[5], 7.0f);
  // Here the count itself is negative, which must give an empty result.
  std::int32_t negative[] = {-1};
  EXPECT_EQ(GetSelectedParticlesDetails(sys, negative, 1, 1, 1, 1, 1, 1)[0], 0.0f);
  int n = GetNumberOfParticles(sys);
  // The strip is 0.1 wide and taller than the group, so it takes a single column of four
  // particles.
  EXPECT_EQ(DestroyParticlesInShape(sys, Rect(0.05f, 0.5f), 0, 0, 0, 0), 4);
  Step(1);
  EXPECT_EQ(GetNumberOfParticles(sys), n - 4);
  // Particle hits come after fixture hits and see particles as circles.
  Static(3, 0, 0.1f, 1);
  const float* r = RaycastWorld(world, -2, 0.001f, 5, 0.001f, 1, 1);
  EXPECT_EQ(r[0], 1.0f);
  EXPECT_GT(r[1], 0.0f);
  // Two counts lead the buffer and each hit takes 7 floats, so the single fixture hit is skipped
  // to reach the first particle hit.
  EXPECT_EQ(r[2 + 7 * 1], 0.0f);  // the first particle hit's system index
  // Mode 0 stops at one hit, counted over fixtures and particles together.
  const float* any = RaycastWorld(world, -2, 0.001f, 5, 0.001f, 0, 1);
  EXPECT_EQ(any[0] + any[1], 1.0f);
}

TEST_F(Particles, ContactBuffers) {
  LfHandle ground = Static(0, -0.25f, 1, 0.25f);
  (void)ground;
  Group(0, 0, 0.1f, 0.05f, 0, 0.05f, 0, 0, 0, 0, 3);
  Step(30);
  const float* bc = GetParticleSystemBodyContacts(sys);
  // Asserted rather than expected, because the indices below fall inside a record only if there is
  // at least one contact.
  ASSERT_GT(bc[0], 0.0f);
  EXPECT_EQ(bc[2], 3.0f);       // the particle's user data
  EXPECT_LT(bc[6], 0.0f);       // normal towards the body (down)
  EXPECT_GT(bc[7], 0.0f);       // weight
  const std::int32_t* pc = GetParticleSystemContacts(sys);
  ASSERT_GT(pc[0], 0);
  EXPECT_EQ(pc[3], 3);
}

}  // namespace
