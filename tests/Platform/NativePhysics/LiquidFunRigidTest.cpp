// liquidfundll's rigid half, driven through its exports: Box2D itself as the peer (bitwise-equal poses),
// handle lifetimes, the guards that keep Box2D's assertions from firing, joints, edges, chains, the
// contact recorder and ray casts.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Platform/NativePhysics/LiquidFunApi.h"

namespace {

std::vector<std::string> g_log;
void Capture(std::int32_t, const char* message) { g_log.push_back(message); }

class Rigid : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLogHook(&Capture);
    g_log.clear();
    world = CreateWorld(0, -10);
    ASSERT_NE(world, 0);
  }
  void TearDown() override {
    if (world) End(world);
    SetLogHook(nullptr);
  }
  // The second argument of AddFixture is the shape's kind: 0 polygon, 1 circle, 2 edge, 3 chain.
  // It has to agree with the shape behind the handle or the fixture is refused.
  LfHandle Box(int type, float x, float y, float hw, float hh, float density = 1, int user = 0) {
    LfHandle b = CreateBody(world, type, x, y, 0, 0, 0, 1, 0, 0, 1, user);
    std::vector<float> v = {4, -hw, -hh, hw, -hh, hw, hh, -hw, hh};
    LfHandle s = GetPolygonShapeDef(v.data());
    AddFixture(b, 0, s, density, 0.3f, 0.1f, 0, 0);
    return b;
  }
  LfHandle Ball(int type, float x, float y, float r, int user = 0) {
    LfHandle b = CreateBody(world, type, x, y, 0, 0, 0, 1, 0, 0, 1, user);
    AddFixture(b, 1, GetCircleShapeDef(r, 0, 0), 1, 0.3f, 0.1f, 0, 0);
    return b;
  }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) StepWithParticleIterations(world, 1.0f / 60, 6, 2, 1);
  }
  // Copies the three values out, so a pose stays usable after a later call for another body.
  std::vector<float> Pose(LfHandle b) {
    const float* p = GetAllBodyInfo(&b, 1);
    return {p[0], p[1], p[2]};
  }
  LfHandle world = 0;
};

TEST_F(Rigid, PosesMatchBox2DDrivenDirectlyBitForBit) {
  // A second Box2D world fed the same input. The comparison is exact, so the order of creation,
  // the damping, the material values and the step settings have to match on both sides; a
  // tolerance would hide a conversion or reordering in the exports.
  b2World peer(b2Vec2(0, -10));
  auto peerBody = [&](b2BodyType t, float x, float y) {
    b2BodyDef d;
    d.type = t;
    d.position.Set(x, y);
    d.linearDamping = 0.1f;
    d.angularDamping = 0.1f;
    return peer.CreateBody(&d);
  };
  auto peerFixture = [](b2Body* b, const b2Shape& s) {
    b2FixtureDef f;
    f.shape = &s;
    f.density = 1;
    f.friction = 0.3f;
    f.restitution = 0.1f;
    b->CreateFixture(&f);
  };
  std::vector<b2Body*> peers;
  std::vector<LfHandle> ours;
  // The same bodies in the same order on both sides: ground, boxes and circles in a stack.
  {
    b2Body* g = peerBody(b2_staticBody, 0, 0);
    b2PolygonShape s;
    s.SetAsBox(10, 0.5f);
    peerFixture(g, s);
    LfHandle og = CreateBody(world, 0, 0, 0, 0, 0.1f, 0.1f, 1, 0, 0, 1, 0);
    std::vector<float> v = {4, -10, -0.5f, 10, -0.5f, 10, 0.5f, -10, 0.5f};
    AddFixture(og, 0, GetPolygonShapeDef(v.data()), 1, 0.3f, 0.1f, 0, 0);
  }
  for (int i = 0; i < 12; ++i) {
    // The x offset repeats every five bodies, from -2 to -0.52, while the height rises by 0.9, so
    // the bodies land off-centre and tumble. That makes their final poses sensitive to small
    // differences.
    float x = -2.0f + 0.37f * static_cast<float>(i % 5), y = 1.0f + 0.9f * static_cast<float>(i);
    b2Body* p = peerBody(b2_dynamicBody, x, y);
    LfHandle o = CreateBody(world, 1, x, y, 0, 0.1f, 0.1f, 1, 0, 0, 1, i + 1);
    if (i % 2) {
      b2CircleShape c;
      c.m_radius = 0.3f;
      peerFixture(p, c);
      AddFixture(o, 1, GetCircleShapeDef(0.3f, 0, 0), 1, 0.3f, 0.1f, 0, i + 1);
    } else {
      // The same five corners in the same order as the export's list below, since mass and centre
      // are computed from them in floating point.
      b2Vec2 pts[5] = {{-0.4f, -0.3f}, {0.4f, -0.3f}, {0.5f, 0.1f}, {0, 0.4f}, {-0.5f, 0.1f}};
      b2PolygonShape s;
      s.Set(pts, 5);
      peerFixture(p, s);
      std::vector<float> v = {5, -0.4f, -0.3f, 0.4f, -0.3f, 0.5f, 0.1f, 0, 0.4f, -0.5f, 0.1f};
      AddFixture(o, 0, GetPolygonShapeDef(v.data()), 1, 0.3f, 0.1f, 0, i + 1);
    }
    peers.push_back(p);
    ours.push_back(o);
  }
  // Both worlds advance by one step in turn with equal iteration counts. The last argument
  // concerns particles, and this world has none.
  for (int s = 0; s < 300; ++s) {
    peer.Step(1.0f / 60, 6, 2);
    StepWithParticleIterations(world, 1.0f / 60, 6, 2, 1);
  }
  // The ground is not in `ours` or `peers`, so index i means the same falling body in both lists.
  const float* info = GetAllBodyInfo(ours.data(), static_cast<std::int32_t>(ours.size()));
  for (std::size_t i = 0; i < peers.size(); ++i) {
    EXPECT_EQ(info[3 * i], peers[i]->GetPosition().x) << i;
    EXPECT_EQ(info[3 * i + 1], peers[i]->GetPosition().y) << i;
    EXPECT_EQ(info[3 * i + 2], peers[i]->GetAngle()) << i;
  }
  EXPECT_LT(info[1], 5.0f);  // they fell
}

TEST_F(Rigid, HandlesAreNeverZeroNeverReusedAndDieWithTheirObjects) {
  LfHandle a = Box(1, 0, 2, 0.5f, 0.5f);
  LfHandle b = Box(1, 2, 2, 0.5f, 0.5f);
  EXPECT_NE(a, 0);
  EXPECT_NE(a, b);
  LfHandle rev = CreateRevoluteJoint(world, a, b, 1, 0, -1, 0, 0);
  ASSERT_NE(rev, 0);
  // Box2D destroys the joints attached to a body along with it, so the revolute joint's handle has
  // to be retired here too.
  DeleteBody(world, a);
  // The joint went with its body; its handle is dead and refused, a new body gets a new handle.
  g_log.clear();
  EnableRevoluteJointMotor(rev, 1);
  EXPECT_FALSE(g_log.empty());
  LfHandle c = Box(1, 0, 2, 0.5f, 0.5f);
  // Box2D may place the new body in the memory just freed, so a handle taken from the address
  // could repeat; this one must not.
  EXPECT_NE(c, a);
  EXPECT_EQ(GetBodyFixturesCount(a), 0);
  EXPECT_EQ(GetBodyFixturesCount(c), 1);
}

TEST_F(Rigid, GearJointsGoFirstWhetherTheirPartnerOrItsBodyIsDeleted) {
  // The first pass deletes one of the geared joints directly, the second deletes the body both
  // revolute joints hang on. In either case the gear has to be destroyed before the joints it
  // points to.
  for (int deleteBody = 0; deleteBody < 2; ++deleteBody) {
    LfHandle ground = Box(0, 0, 0, 5, 0.5f);
    LfHandle w1 = Ball(1, -1, 2, 0.5f), w2 = Ball(1, 1, 2, 0.5f);
    LfHandle j1 = CreateRevoluteJoint(world, ground, w1, -1, 2, 0, 0, 0);
    LfHandle j2 = CreateRevoluteJoint(world, ground, w2, 1, 2, 0, 0, 0);
    LfHandle gear = CreateGearJoint(world, w1, w2, j1, 1, j2, 1, 1, 0);
    ASSERT_NE(gear, 0);
    if (deleteBody) DeleteBody(world, ground);  // takes both revolute joints, so the gear first
    else DeleteJoint(world, j1);
    Step(10);  // Box2D would read freed memory through a stale gear
    g_log.clear();
    // Deleting by a handle that is already dead is refused with a message, and that message is the
    // proof that the gear went earlier.
    DeleteJoint(world, gear);
    EXPECT_FALSE(g_log.empty()) << "the gear joint should already be gone";
    // The wheels are removed so that the next pass can place new ones at the same spots without
    // collisions.
    DeleteBody(world, w1);
    DeleteBody(world, w2);
  }
}

TEST_F(Rigid, EveryExportAfterEndIsRefused) {
  LfHandle b = Box(1, 0, 2, 0.5f, 0.5f);
  LfHandle rec = SetContactListener(world);
  LfHandle shape = GetCircleShapeDef(1, 0, 0);
  End(world);
  // The old value is kept to call the exports with, while the member is zeroed so that TearDown
  // does not end the world a second time.
  LfHandle dead = world;
  world = 0;
  g_log.clear();
  StepWithParticleIterations(dead, 1.0f / 60, 6, 2, 1);
  EXPECT_EQ(CreateBody(dead, 1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0), 0);
  EXPECT_EQ(AddFixture(b, 1, shape, 1, 0, 0, 0, 0), 0);  // the last world took the shapes with it
  // Refused queries still return a readable buffer with zero counts, so a caller can read the
  // counts without a null check.
  const float* c = UpdateContactListener(rec);
  EXPECT_EQ(c[0] + c[1] + c[2], 0.0f);
  EXPECT_EQ(GetBodyContacts(b)[0], 0);
  const float* p = GetAllBodyInfo(&b, 1);
  EXPECT_EQ(p[0] + p[1] + p[2], 0.0f);
  const float* r = RaycastWorld(dead, 0, 0, 1, 1, 1, 0);
  EXPECT_EQ(r[0] + r[1], 0.0f);
  // Seven calls were made since the log was cleared, and at least six must have left a message.
  EXPECT_GE(g_log.size(), 6u);
}

TEST_F(Rigid, GuardsRefuseWhatBox2DWouldAssertOn) {
  LfHandle a = Box(1, 0, 2, 0.5f, 0.5f), b = Box(1, 2, 2, 0.5f, 0.5f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* why;
    LfHandle got;
  };
  std::vector<float> two = {2, 0, 0, 1, 0};
  // Nine points need 1 + 2 * 9 = 19 floats. Box2D's polygons hold at most eight vertices, so the
  // count alone must lead to a refusal.
  std::vector<float> nine(19, 0.0f);
  nine[0] = 9;
  std::vector<float> line = {3, 0, 0, 1, 0, 2, 0};
  std::vector<float> welded = {3, 0, 0, 0.001f, 0, 1, 1};  // two points closer than half the slop
  std::vector<float> fraction = {3.5f, 0, 0, 1, 0, 1, 1};
  std::vector<float> notFinite = {3, 0, 0, nan, 0, 1, 1};
  // The last segment is 0.001 long, under Box2D's linear slop of 0.005. The 0.004 edge in the
  // table falls under the same limit.
  std::vector<float> shortChain = {3, 0, 0, 1, 0, 1.001f, 0};
  std::vector<float> oneChain = {1, 0, 0};
  // The calls run while the array is being built, one after another on the same world, so a guard
  // that let bad input through would hit Box2D's assertion here, before any comparison. In the
  // gear case the weld and revolute joints are valid; the gear is refused because Box2D gears
  // accept only revolute and prismatic joints.
  const Case cases[] = {
      {"two points", GetPolygonShapeDef(two.data())},
      {"nine points", GetPolygonShapeDef(nine.data())},
      {"collinear", GetPolygonShapeDef(line.data())},
      {"welded to two", GetPolygonShapeDef(welded.data())},
      {"fractional count", GetPolygonShapeDef(fraction.data())},
      {"not finite", GetPolygonShapeDef(notFinite.data())},
      {"negative radius", GetCircleShapeDef(-1, 0, 0)},
      {"short edge", GetEdgeShapeDef(0, 0, 0.004f, 0)},
      {"short chain segment", GetChainShapeDef(shortChain.data(), 0)},
      {"one-point chain", GetChainShapeDef(oneChain.data(), 0)},
      {"negative density", AddFixture(a, 1, GetCircleShapeDef(1, 0, 0), -1, 0, 0, 0, 0)},
      {"shape code of another kind", AddFixture(a, 0, GetCircleShapeDef(1, 0, 0), 1, 0, 0, 0, 0)},
      {"unknown body type", CreateBody(world, 3, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0)},
      {"negative damping", CreateBody(world, 1, 0, 0, 0, -1, 0, 1, 0, 0, 1, 0)},
      {"non-finite position", CreateBody(world, 1, nan, 0, 0, 0, 0, 1, 0, 0, 1, 0)},
      {"joint on one body", CreateWeldJoint(world, a, a, 0, 0, 0, 0, 0)},
      {"joint on a dead body", CreateWeldJoint(world, a, 12345, 0, 0, 0, 0, 0)},
      {"pulley ratio 0", CreatePulleyJoint(world, a, b, 0, 5, 2, 5, 0, 0, 0, 0, 0, 3, 3, 0)},
      {"zero prismatic axis", CreatePrismaticJoint(world, a, b, 0, 0, 0, 0, 0, 0, 0)},
      {"zero wheel axis", CreateWheelJoint(world, a, b, 0, 0, 0, 0, 0, 0, 0)},
      {"gear on a weld joint",
       CreateGearJoint(world, a, b, CreateWeldJoint(world, a, b, 0, 0, 0, 0, 0), 1,
                       CreateRevoluteJoint(world, a, b, 0, 0, 0, 0, 0), 1, 1, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, 0) << c.why;
  // At least one message per case: a refusal has to be logged as well as return 0.
  EXPECT_GE(g_log.size(), std::size(cases));
  // Setters refuse too, and the world still steps.
  LfHandle m = CreateMouseJoint(world, a, b, 0, 0, 1);
  // The values below are a negative force, a NaN frequency, a lower limit above the upper one and
  // a NaN position. The steps at the end run the solver over the same bodies and joints, where a
  // value that got through would take effect.
  SetMouseJointMaxForce(m, -5);
  SetMouseJointFrequency(m, nan);
  LfHandle r = CreateRevoluteJoint(world, a, b, 1, 0, -1, 0, 0);
  SetRevoluteJointLimits(r, 1, -1);
  SetBodyTransform(a, nan, 0, 0);
  Step(5);
}

TEST_F(Rigid, RopeRigidAndSoftDistanceJoints) {
  // Each pendulum hangs from a static anchor 2 units above its bob, released 1 unit to the side.
  struct Case {
    const char* name;
    float minSeen, maxSeen;
  };
  auto length = [&](LfHandle a, LfHandle b) {
    auto pa = Pose(a), pb = Pose(b);
    return std::hypot(pa[0] - pb[0], pa[1] - pb[1]);
  };
  // Builds one pendulum, records the shortest and longest distance seen over four seconds, and
  // removes both bodies. The joint goes with them, so the next run has the space to itself.
  auto run = [&](auto makeJoint, float& lo, float& hi) {
    LfHandle anchor = CreateBody(world, 0, 0, 10, 0, 0, 0, 1, 0, 0, 1, 0);
    // The bob starts at (1, 10 - sqrt(3)), and sqrt(1 + 3) = 2, so it begins at exactly the rest
    // length of the distance joints.
    LfHandle bob = Ball(1, 1, 10 - std::sqrt(3.0f), 0.1f);
    makeJoint(anchor, bob);
    lo = 1e9f;
    hi = 0;
    for (int i = 0; i < 240; ++i) {
      Step();
      float l = length(anchor, bob);
      lo = std::min(lo, l);
      hi = std::max(hi, l);
    }
    DeleteBody(world, bob);
    DeleteBody(world, anchor);
  };
  float lo, hi;
  run([&](LfHandle a, LfHandle b) { CreateDistanceJoint(world, a, b, 0, 0, 0, 0, 2, 0); }, lo, hi);
  EXPECT_NEAR(lo, 2, 0.02f);  // rigid: frequency 0
  EXPECT_NEAR(hi, 2, 0.02f);
  run([&](LfHandle a, LfHandle b) {
    LfHandle j = CreateDistanceJoint(world, a, b, 0, 0, 0, 0, 2, 0);
    SetDistanceJointDampingRatio(j, 0.1f);
    // A frequency above 0 turns the rigid rod into a spring; at 1 Hz gravity and the swing stretch
    // it visibly past 2.
    SetDistanceJointFrequency(j, 1);
  }, lo, hi);
  EXPECT_GT(hi, 2.2f);  // soft: stretches as it swings
  // The rope is 3 long but the bob starts 2 away, so it first falls freely and then swings taut.
  // Hence the longest distance comes close to 3 while the shortest stays near the starting 2.
  run([&](LfHandle a, LfHandle b) { CreateRopeJoint(world, a, b, 0, 0, 0, 0, 3, 0); }, lo, hi);
  EXPECT_LE(hi, 3.02f);  // a rope: free inside its length, never beyond
  EXPECT_GT(hi, 2.9f);
  EXPECT_LT(lo, 2.1f);
}

TEST_F(Rigid, MouseJointPullsItsBodyToTheTarget) {
  LfHandle ground = CreateBody(world, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0);
  LfHandle b = Ball(1, 0, 0, 0.2f);
  LfHandle m = CreateMouseJoint(world, ground, b, 0, 0, 1);
  SetMouseJointMaxForce(m, 1000);
  SetMouseJointDampingRatio(m, 0.7f);
  SetMouseJointFrequency(m, 5);
  // The joint was created at the ball's own position, so the pull begins only when the target
  // moves. The spring at 5 Hz sags under gravity by about 10 / (2 * pi * 5)^2 = 0.01, well inside
  // the tolerance of 0.1.
  SetMouseJointTarget(m, 3, 1);
  Step(180);
  auto p = Pose(b);
  EXPECT_NEAR(p[0], 3, 0.1f);
  EXPECT_NEAR(p[1], 1, 0.1f);
}

TEST_F(Rigid, AnEdgeOnlyBodyFallsUnturned) {
  Box(0, 0, -5, 10, 0.5f);
  LfHandle e = CreateBody(world, 1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0);
  // An edge has no area, so it adds neither mass nor rotational inertia. Box2D then gives the
  // dynamic body a mass of 1 and leaves its inertia at 0, so it falls but cannot turn.
  AddFixture(e, 2, GetEdgeShapeDef(-1, 0, 1, 0.5f), 1, 0.3f, 0, 0, 0);
  ApplyForceToBody(e, 0, -1, 1, 0.5f, 1);  // off-centre: it would turn with any inertia
  Step(60);
  auto p = Pose(e);
  EXPECT_LT(p[1], -1);
  // Exact equality is meant: with no inertia the torque has no effect, not merely a small one.
  EXPECT_EQ(p[2], 0.0f);
}

TEST_F(Rigid, AChainCollidesOnBothSides) {
  LfHandle ground = CreateBody(world, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0);
  // Three points make two segments that meet at the origin. The balls are placed at x = -1 and x =
  // 1, so each tests a different segment from a different side.
  std::vector<float> pts = {3, -3, 0, 0, 0, 3, 0};
  ASSERT_NE(AddFixture(ground, 3, GetChainShapeDef(pts.data(), 0), 0, 0.3f, 0, 0, 0), 0);
  LfHandle above = Ball(1, -1, 1, 0.25f);
  LfHandle below = Ball(1, 1, -1, 0.25f);
  for (int i = 0; i < 120; ++i) {
    // Box2D clears forces after a step, so the push is repeated. At 40 it far exceeds the ball's
    // weight of about 2.
    ApplyForceToCentreOfBody(below, 0, 40);  // pushed up against the chain's underside
    Step();
  }
  // A ball at rest has its centre one radius from the line, above it or below it.
  EXPECT_NEAR(Pose(above)[1], 0.25f, 0.05f);
  EXPECT_NEAR(Pose(below)[1], -0.25f, 0.05f);
  EXPECT_EQ(GetBodyFixturesCount(ground), 1);  // two edges under one fixture handle
}

TEST_F(Rigid, TheRecorderReportsContactsBegunInTheStep) {
  LfHandle rec = SetContactListener(world);
  // A second request for the same world returns the recorder it already has.
  EXPECT_EQ(SetContactListener(world), rec);
  LfHandle ground = Box(0, 0, 0, 5, 0.5f, 1, 3);
  LfHandle ball = Ball(1, 0, 0.9f, 0.25f, 7);
  (void)ground;
  (void)ball;
  int begun = 0;
  for (int i = 0; i < 60; ++i) {
    Step();
    const float* c = UpdateContactListener(rec);
    int nFF = static_cast<int>(c[0]);
    for (int k = 0; k < nFF; ++k) {
      // Three counts come first, then 11 floats per fixture contact.
      const float* r = c + 3 + 11 * k;
      ++begun;
      // The sum is checked because either body may be listed first; for the same reason the normal
      // below is compared without its sign.
      EXPECT_EQ(r[0] + r[1], 10.0f);         // bodies 3 and 7
      EXPECT_EQ(r[6], 0.0f);                 // a circle has one manifold point
      EXPECT_EQ(r[7], 0.0f);
      EXPECT_EQ(r[10], 1.0f);                // touching
      EXPECT_NEAR(std::fabs(r[9]), 1, 1e-4);  // normal along y
    }
  }
  EXPECT_EQ(begun, 1);  // once, when it began; resting contact is not reported again
  // Unlike the recorder, this lists what is touching now, so the resting ball still appears: a
  // count and then the other body's user value.
  const int* touching = GetBodyContacts(ground);
  ASSERT_EQ(touching[0], 1);
  EXPECT_EQ(touching[1], 7);
}

TEST_F(Rigid, RayCastsByMode) {
  Box(0, 2, 0, 0.5f, 2, 1, 1);
  Box(0, 5, 0, 0.5f, 2, 1, 2);
  // Returns the first field of each hit's 7 floats, here the user value of the body that was
  // struck. The two leading values are the counts of fixture and particle hits.
  auto hits = [&](int mode) {
    const float* r = RaycastWorld(world, 0, 0, 10, 0, mode, 0);
    std::vector<float> parents;
    for (int i = 0; i < static_cast<int>(r[0]); ++i) parents.push_back(r[2 + 7 * i]);
    return parents;
  };
  EXPECT_EQ(hits(1).size(), 2u);
  // Mode 0 promises one hit but not which, so only the number is checked. Mode 2 returns the
  // nearest, the box at x = 2 with user value 1.
  EXPECT_EQ(hits(0).size(), 1u);
  EXPECT_EQ(hits(2), std::vector<float>{1});
  // At y = 5 the ray passes above both boxes, whose tops are at y = 2.
  const float* none = RaycastWorld(world, 0, 5, 10, 5, 1, 1);
  EXPECT_EQ(none[0] + none[1], 0.0f);
}

TEST(ParticleIterations, RecommendedCount) {
  EXPECT_EQ(GetParticleIterations(9.81f, 0.1f, 1.0f / 60), 2);  // ceil(sqrt(9810) / 60) = ceil(1.65)
  // With a tenth of the radius, ceil(sqrt(98100) / 60) = ceil(5.22) = 6. The next radius would
  // give 17 and meets the cap.
  EXPECT_EQ(GetParticleIterations(9.81f, 0.01f, 1.0f / 60), 6);
  EXPECT_EQ(GetParticleIterations(9.81f, 0.001f, 1.0f / 60), 8);  // capped
  EXPECT_EQ(GetParticleIterations(0, 0.1f, 1.0f / 60), 1);        // at least one
}

}  // namespace
