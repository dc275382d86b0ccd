// The rigid half of the physics components in a headless scene: the manager's start and step, body
// poses, contacts and handlers, fixture outlines, and what the joints send to the module.
#include <cmath>
#include <string>
#include <vector>

#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIBody.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQBody.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQManager.h"
#include "GameEngine/Modules/External/Aqualoom2D/Fixtures/AQFixtureBox.h"
#include "GameEngine/Modules/External/Aqualoom2D/Fixtures/AQFixtureChainShape.h"
#include "GameEngine/Modules/External/Aqualoom2D/Fixtures/AQFixtureCircle.h"
#include "GameEngine/Modules/External/Aqualoom2D/Fixtures/AQFixturePoly.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointDistance.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointGear.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointMouse.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointPrismatic.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointRevolute.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointWeld.h"
#include "GameEngine/Modules/External/Aqualoom2D/Shapes/AQShapeTools.h"
#include "tests/GameEngine/Modules/External/Aqualoom2D/PhysicsFixture.h"

using Engine::GameObject;
using Engine::Vector3;

namespace {

// What the recorder in front of the module saw.
struct Seen {
  // One entry for each native step, in call order.
  std::vector<int> particleIterations;
  // Low and high from the last revolute limit call; each call replaces the pair rather than adding
  // to it.
  std::vector<float> limits;
  std::vector<float> axis;
  // One length for each distance joint created, so comparing with a one-element vector also proves
  // that just one was made.
  std::vector<float> distance;
  int mouseTargets = 0;
  int gears = 0;
};
// Kept at namespace scope because the hooks in Record() capture nothing and can reach only
// globals.
Seen g_seen;
// Record() hands its address to Override, so it is not a local there; the fixture's TearDown takes
// the override off again.
AQAPINative::Table g_recorder;

// Puts hooks in front of the module: each notes the argument a test cares about and then forwards
// the call, so the simulation runs as usual. Call it before Scene(), since joints are created and
// their limits sent while the scene starts.
void Record() {
  // The record is global, so values left by an earlier test must go first.
  g_seen = {};
  const AQAPINative::Table* module = AQAPINative::Module();
  if (!module) {
    ADD_FAILURE() << "liquidfundll did not open";
    return;
  }
  // Copying the whole table first keeps every function without a hook pointing at the module.
  g_recorder = *module;
  g_recorder.StepWithParticleIterations = [](LfHandle w, float dt, std::int32_t v, std::int32_t p, std::int32_t i) {
    g_seen.particleIterations.push_back(i);
    // Forwarding has to use Module(): the same entry in g_recorder is this hook, which would call
    // itself without end.
    AQAPINative::Module()->StepWithParticleIterations(w, dt, v, p, i);
  };
  g_recorder.SetRevoluteJointLimits = [](LfHandle j, float lo, float hi) {
    g_seen.limits = {lo, hi};
    AQAPINative::Module()->SetRevoluteJointLimits(j, lo, hi);
  };
  g_recorder.CreatePrismaticJoint = [](LfHandle w, LfHandle a, LfHandle b, float ax, float ay, float bx, float by,
                                       float x, float y, LfBool c) {
    g_seen.axis = {x, y};
    return AQAPINative::Module()->CreatePrismaticJoint(w, a, b, ax, ay, bx, by, x, y, c);
  };
  g_recorder.CreateDistanceJoint = [](LfHandle w, LfHandle a, LfHandle b, float ax, float ay, float bx, float by,
                                      float length, LfBool c) {
    g_seen.distance.push_back(length);
    return AQAPINative::Module()->CreateDistanceJoint(w, a, b, ax, ay, bx, by, length, c);
  };
  g_recorder.SetMouseJointTarget = [](LfHandle j, float x, float y) {
    ++g_seen.mouseTargets;
    AQAPINative::Module()->SetMouseJointTarget(j, x, y);
  };
  g_recorder.CreateGearJoint = [](LfHandle w, LfHandle a, LfHandle b, LfHandle ja, LfBool ra, LfHandle jb, LfBool rb,
                                  float ratio, LfBool c) {
    ++g_seen.gears;
    return AQAPINative::Module()->CreateGearJoint(w, a, b, ja, ra, jb, rb, ratio, c);
  };
  AQAPINative::Override(&g_recorder);
}

// Helpers meant to be called inside the Scene() callback, where fields set after AddComponent are
// still in place before the manager starts and reads them. The references they return point to
// components that belong to their game objects.
class Rigid : public PhysicsTest::PhysicsFixture {
 protected:
  AQBody& Body(GameObject& go, AQBodyTypes type) {
    auto& b = go.AddComponent<AQBody>();
    b.BodyType = type;
    return b;
  }
  // The angle is set on the object before its components are added, and the body is added before
  // its fixture.
  AQBody& BoxBody(const std::string& name, Vector3 at, AQBodyTypes type, Engine::Vector2 size = {1, 1},
                  float degrees = 0) {
    auto& go = Object(name, at, degrees);
    auto& b = Body(go, type);
    go.AddComponent<AQFixtureBox>().Size = size;
    return b;
  }
  AQManager& Manager(bool contacts = false) {
    auto& m = Object("Manager").AddComponent<AQManager>();
    m.UseContactListener = contacts;
    return m;
  }
};

TEST_F(Rigid, ABodyWithoutParticleSystemsStepsWithTwoParticleIterations) {
  ASSERT_NE(AQAPINative::Module(), nullptr) << "liquidfundll should open from the build tree";
  Record();
  Scene([&] {
    auto& m = Manager();
    m.OverrideParticleIterations = true;  // applied only when a particle system exists
    m.ParticleIterationsOverride = 5;
    BoxBody("box", {0, 3, 0}, AQBodyTypes::Dynamic);
  });
  Steps(3);
  // Without this check the loop below would pass on an empty record.
  ASSERT_FALSE(g_seen.particleIterations.empty());
  for (int i : g_seen.particleIterations) EXPECT_EQ(i, 2);
}

// Covers each case of the copy from native body to transform: static, dynamic, kinematic,
// inactive, and a body that starts turned.
TEST_F(Rigid, PosesAreCopiedBackForMovingBodiesOnly) {
  AQBody *fixed = nullptr, *moving = nullptr, *kinematic = nullptr, *hidden = nullptr, *turned = nullptr;
  Scene([&] {
    Manager();
    fixed = &BoxBody("ground", {0, 0, 0}, AQBodyTypes::Static, {20, 1});
    moving = &BoxBody("box", {0, 3, 0}, AQBodyTypes::Dynamic);
    kinematic = &BoxBody("lift", {6, 0, 0}, AQBodyTypes::Kinematic);
    hidden = &BoxBody("hidden", {-6, 3, 0}, AQBodyTypes::Dynamic);
    turned = &BoxBody("turned", {3, 6, 0}, AQBodyTypes::Dynamic, {1, 1}, 30);
  });
  hidden->gameObject()->SetActive(false);
  // Moves the native body behind the component's back, so a transform y of 2 afterwards can only
  // come from the copy after a step.
  AQAPIBody::SetBodyTransform(kinematic->ThingPtr, 6, 2, 0);
  fixed->transform()->SetPosition({0, 0.5f, 0});  // a static body is never copied back
  Steps(20);
  EXPECT_LT(moving->transform()->position().y, 3.0f);
  EXPECT_FLOAT_EQ(kinematic->transform()->position().y, 2.0f);
  EXPECT_FLOAT_EQ(fixed->transform()->position().y, 0.5f);
  EXPECT_FLOAT_EQ(hidden->transform()->position().y, 3.0f);  // simulated, not moved
  EXPECT_FLOAT_EQ(turned->diff, 0.0f);                       // the start rotation is in the outline
  EXPECT_NEAR(turned->transform()->eulerAngles().z, 30.0f, 1e-3);
  // The body kept falling while its object was inactive, so a single step is enough to show the
  // lower pose.
  hidden->gameObject()->SetActive(true);
  Steps(1);
  EXPECT_LT(hidden->transform()->position().y, 3.0f);  // jumps to the body's pose
}

TEST_F(Rigid, SetBodyTransformTurnsTheNativeBody) {
  AQBody* b = nullptr;
  Scene([&] {
    auto& m = Manager();
    // With no gravity, the pose after the step is just what SetBodyTransform set.
    m.Gravity = {0, 0};
    b = &BoxBody("box", {0, 0, 0}, AQBodyTypes::Dynamic, {1, 1}, 10);
  });
  b->SetBodyTransform({1, 2, 0}, {0, 0, 90});
  Steps(1);
  // The native angle leaves out the 10 degrees the box started with, which are in its outline; the
  // transform adds them back, giving 10 + 90 = 100.
  EXPECT_NEAR(b->GetDiff(), 90.0f, 1e-3);
  EXPECT_NEAR(b->transform()->eulerAngles().z, 100.0f, 1e-3);
  EXPECT_NEAR(b->transform()->position().x, 1.0f, 1e-5);
}

TEST_F(Rigid, ContactsReachBothHandlersInOrderAndADeletedBodyIsSkipped) {
  std::vector<std::string> calls;
  AQBody *a = nullptr, *b = nullptr;
  Scene([&] {
    Manager(true);
    a = &BoxBody("a", {0, 0, 0}, AQBodyTypes::Static, {10, 1});
    // The box's underside starts at 1.2 - 0.5 = 0.7 and the ground's top is at 0.5, so the 0.2 gap
    // leaves time to register handlers before the first contact.
    b = &BoxBody("b", {0, 1.2f, 0}, AQBodyTypes::Dynamic);
  });
  a->RegisterHandler([&](Engine::Reflection::Value v) {
    const auto* c = v.TryGet<AQContactFixFix>();
    ASSERT_NE(c, nullptr);
    calls.push_back("a " + std::to_string(c->BodyAIndex) + "-" + std::to_string(c->BodyBIndex));
    b->Delete();  // the other side goes before its handler
  });
  b->RegisterHandler([&](Engine::Reflection::Value) { calls.push_back("b"); });
  Steps(30);
  // A single entry means that a's handler ran, b's was skipped for the same contact, and no later
  // contact followed.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0] == "a 0-1" || calls[0] == "a 1-0") << calls[0];
}

TEST_F(Rigid, HandlersRunForBothBodiesWithTheSameRecord) {
  std::vector<std::string> calls;
  AQBody *a = nullptr, *b = nullptr;
  AQManager* man = nullptr;
  Scene([&] {
    man = &Manager(true);
    a = &BoxBody("a", {0, 0, 0}, AQBodyTypes::Static, {10, 1});
    b = &BoxBody("b", {0, 1.2f, 0}, AQBodyTypes::Dynamic);
  });
  auto rec = [&](const char* who) {
    // The handler outlives this call, so who is captured by value; calls belongs to the test and
    // can be held by reference.
    return [&calls, who](Engine::Reflection::Value v) {
      const auto* c = v.TryGet<AQContactFixFix>();
      // Builds text such as "a01t": the handler's owner, BodyAIndex, BodyBIndex, then whether they
      // touch. With two bodies each index is one digit, which the checks by position below rely
      // on.
      calls.push_back(std::string(who) + std::to_string(c->BodyAIndex) + std::to_string(c->BodyBIndex) +
                      (c->IsTouching ? "t" : "-"));
    };
  };
  a->RegisterHandler(rec("a"));
  b->RegisterHandler(rec("b"));
  Steps(30);
  ASSERT_GE(calls.size(), 2u);  // once per contact begun (the box may bounce)
  EXPECT_EQ(calls.size() % 2, 0u);
  // The ground was built first and has index 0. "a01t" names it as body A, so a must come first;
  // with "b10t" the box is body A and b must come first.
  EXPECT_EQ(calls[0][0], calls[0][1] == '0' ? 'a' : 'b');  // body A's handler first
  EXPECT_EQ(calls[0].substr(1), calls[1].substr(1));       // the same record, unswapped
  ASSERT_TRUE(man->ContactListener()->FixtureFixtureContacts);
  b->UnRegisterHandler(nullptr);  // whatever callback it is given
  EXPECT_FALSE(b->listener);
}

TEST_F(Rigid, WithoutTheListenerNoHandlerRunsAndTheArraysStayUnset) {
  bool called = false;
  AQManager* man = nullptr;
  AQBody* a = nullptr;
  Scene([&] {
    man = &Manager(false);
    a = &BoxBody("a", {0, 0, 0}, AQBodyTypes::Static, {10, 1});
    BoxBody("b", {0, 1.2f, 0}, AQBodyTypes::Dynamic);
  });
  // The drop is the same as in the tests above, where the handlers do run, so the silence here is
  // down to the listener being off.
  a->RegisterHandler([&](Engine::Reflection::Value) { called = true; });
  Steps(30);
  EXPECT_FALSE(called);
  EXPECT_FALSE(man->ContactListener()->FixtureFixtureContacts);
  EXPECT_EQ(a->GetContacts(), (std::vector<int>{1, 1}));
}

TEST_F(Rigid, StartUpDiagnosticsOnlyInDevelopmentBuilds) {
  for (bool development : {true, false}) {
    SCOPED_TRACE(development ? "development build" : "release build");
    // Each pass needs a new engine, so the fixture is taken down and set up by hand. SetUp does
    // not empty the log, hence the clear, or the first pass's messages would satisfy the second.
    TearDown();
    SetUp();
    log.clear();
    // Must come before Scene(), because the manager writes its messages as it starts.
    Engine::Debug::SetDebugBuild(development);
    AQManager* m = nullptr;
    Scene([&] {
      m = &Manager();
      BoxBody("box", {0, 1, 0}, AQBodyTypes::Dynamic);
    });
    EXPECT_EQ(m->DebugMessages, development);
    EXPECT_EQ(Logged("World Created at: 0x" + std::to_string(m->worldPtr)), development);
    EXPECT_EQ(Logged("1 Bodies created"), development);
  }
  // The flag is engine-wide, so it goes back to the value that matches how the tests were built.
  Engine::Debug::SetDebugBuild(
#ifdef NDEBUG
      false
#else
      true
#endif
  );
}

TEST_F(Rigid, ASecondManagerStopsThemAll) {
  AQManager *m1 = nullptr, *m2 = nullptr;
  Scene([&] {
    m1 = &Manager();
    m2 = &Manager();
  });
  EXPECT_TRUE(Logged("There is more than one LiquidFunManager in your scene. There can be only one!"));
  EXPECT_EQ(m1->worldPtr, 0);
  EXPECT_EQ(m2->worldPtr, 0);
  // Frames must still run when neither manager has a world.
  Steps(2);
}

TEST_F(Rigid, FixtureOutlines) {
  AQFixtureBox* box = nullptr;
  AQFixtureCircle *scaled = nullptr, *mirrored = nullptr;
  AQFixturePoly *ell = nullptr, *twelve = nullptr, *clockwise = nullptr, *crossed = nullptr;
  AQFixtureChainShape *edges = nullptr, *chain = nullptr;
  Scene([&] {
    Manager();
    auto& boxGo = Object("box", {5, 5, 0}, 90);
    Body(boxGo, AQBodyTypes::Static);
    box = &boxGo.AddComponent<AQFixtureBox>();
    box->Size = {2, 1};
    auto circle = [&](Vector3 scale) {
      auto& go = Object("circle");
      go.transform()->SetLocalScale(scale);
      Body(go, AQBodyTypes::Static);
      return &go.AddComponent<AQFixtureCircle>();
    };
    scaled = circle({2, 3, 1});
    mirrored = circle({-2, 3, 1});
    auto poly = [&](std::vector<Vector3> points) {
      auto& go = Object("poly", {0, 10, 0});
      Body(go, AQBodyTypes::Static);
      auto& p = go.AddComponent<AQFixturePoly>();
      p.DefinePoints(points);
      return &p;
    };
    ell = poly({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}});
    std::vector<Vector3> ring;
    // The step is 30 degrees in radians, so twelve points close the circle without repeating the
    // first, running anticlockwise.
    for (int i = 0; i < 12; ++i) ring.push_back({std::cos(i * 0.5235988f), std::sin(i * 0.5235988f), 0});
    twelve = poly(ring);
    clockwise = poly({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    // The sides (0,0)-(1,1) and (1,0)-(0,1) cross at (0.5, 0.5), so this is no valid polygon.
    crossed = poly({{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}});
    auto line = [&](bool isEdge) {
      auto& go = Object("chain", {0, -10, 0});
      Body(go, AQBodyTypes::Static);
      auto& c = go.AddComponent<AQFixtureChainShape>();
      c.IsEdge = isEdge;
      c.DefinePoints({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
      return &c;
    };
    edges = line(true);
    chain = line(false);
  });
  // The array starts with the point count, then x, y pairs. Half sizes (1, 0.5) turned by 90
  // degrees take corner (-1, -0.5) to (0.5, -1); the object's position (5, 5) is not in the
  // outline.
  EXPECT_EQ(AQShapeTools::GetfloatArray(box->PointsCopy),
            (std::vector<float>{4, -0.5f, -1, 0.5f, -1, 0.5f, 1, -0.5f, 1}));
  EXPECT_FLOAT_EQ(scaled->AdjustedRadius, 0.5f);
  EXPECT_FLOAT_EQ(mirrored->AdjustedRadius, 0.5f);  // not -0.5: the smaller magnitude
  // The first element of the list is the number of fixtures on the body.
  auto fixtures = [](AQFixture* f) { return AQAPIBody::GetBodyFixturesList(f->body->ThingPtr)[0]; };
  ASSERT_TRUE(ell->SubPtrs);
  // The L is concave and is split into two fixtures, of which SubPtrs holds one.
  EXPECT_EQ(ell->SubPtrs->size(), 1u);
  EXPECT_EQ(fixtures(ell), 2);
  // Twelve points exceed the eight that Box2D allows in one polygon, so the ring is split as well.
  EXPECT_EQ(fixtures(twelve), 2);
  EXPECT_TRUE(AQShapeTools::CheckAntiClockwise(clockwise->PointsCopy));
  EXPECT_TRUE(Logged("Polygon fixture # 0 on Body # "));
  EXPECT_EQ(crossed->PointsCopy.size(), 4u);  // the default square
  // The crossed outline also had four points, so the count alone proves nothing; its first x was
  // 0, while the square's is 1.
  EXPECT_NEAR(crossed->PointsCopy[0].x, 1.0f, 1e-6);
  // Four points give four separate edges, the closing side included; an open line would give
  // three. The chain below holds the same line in one fixture.
  EXPECT_EQ(fixtures(edges), 4);
  EXPECT_EQ(fixtures(chain), 1);
  box->DefinePoints({{9, 9, 0}});  // only polygons and chains take defined points
  EXPECT_EQ(box->pointsList.size(), 4u);
}

TEST_F(Rigid, ABodilessFixtureAndAOnePointChainAddNothing) {
  AQFixtureChainShape* one = nullptr;
  Scene([&] {
    Manager();
    auto& go = Object("chain");
    Body(go, AQBodyTypes::Static);
    one = &go.AddComponent<AQFixtureChainShape>();
    one->DefinePoints({{1, 1, 0}});
    go.AddComponent<AQFixtureBox>();
  });
  EXPECT_EQ(one->ThingPtr, 0);
  EXPECT_EQ(AQAPIBody::GetBodyFixturesList(one->GetComponent<AQBody>()->ThingPtr)[0], 1);  // the box still made
  // Added after the scene has started and without a body, so the fixture is initialised by hand.
  auto& loose = Object("loose").AddComponent<AQFixturePoly>();
  loose.InitialiseWithShape(1);
  EXPECT_FALSE(loose.SubPtrs);
}

TEST_F(Rigid, JointsSendTheirSettings) {
  Record();
  AQJointRevolute* rev = nullptr;
  AQJointPrismatic* pri = nullptr;
  AQJointMouse* mouse = nullptr;
  AQJointWeld* weld = nullptr;
  AQJointGear* gear = nullptr;
  Scene([&] {
    Manager();
    auto& a = BoxBody("a", {0, 0, 0}, AQBodyTypes::Static);
    auto& b = BoxBody("b", {3, 4, 0}, AQBodyTypes::Dynamic);
    // The null pointer argument is never read; it only carries the joint type to create.
    auto joint = [&](auto* type, float degrees) {
      auto& j = Object("joint", {1, 1, 0}, degrees).AddComponent<std::remove_pointer_t<decltype(type)>>();
      j.BodyA = a.gameObject();
      j.BodyB = b.gameObject();
      return &j;
    };
    rev = joint(static_cast<AQJointRevolute*>(nullptr), 0);
    rev->HasLimits = true;
    pri = joint(static_cast<AQJointPrismatic*>(nullptr), 90);
    auto* dist = joint(static_cast<AQJointDistance*>(nullptr), 0);
    // The expected length is still 5, the distance from (0, 0) to (3, 4), so this offset must not
    // enter it.
    dist->BodyAAnchorOffset = {7, 7};
    mouse = joint(static_cast<AQJointMouse*>(nullptr), 0);
    weld = joint(static_cast<AQJointWeld*>(nullptr), 0);
    gear = joint(static_cast<AQJointGear*>(nullptr), 0);
    // The revolute joint is acceptable here but the weld is not, so the gear must be refused
    // before any native call.
    gear->JointA = rev;
    gear->JointB = weld;
    auto* lonely = &Object("lonely").AddComponent<AQJointWeld>();
    lonely->BodyA = a.gameObject();
  });
  EXPECT_EQ(g_seen.limits, (std::vector<float>{-30 * 0.017453292f, 210 * 0.017453292f}));
  EXPECT_NEAR(g_seen.limits[0], -0.5235988f, 1e-6);
  EXPECT_NEAR(g_seen.limits[1], 3.6651914f, 1e-6);
  ASSERT_EQ(g_seen.axis.size(), 2u);
  // The joint object is turned by 90 degrees, which takes a translation of (2, 2) to (-2, 2).
  EXPECT_NEAR(g_seen.axis[0], -2, 1e-5);
  EXPECT_NEAR(g_seen.axis[1], 2, 1e-5);
  EXPECT_NEAR(pri->Translation.x, -2, 1e-5);  // kept, turned again by a later Initialise
  EXPECT_EQ(g_seen.distance, std::vector<float>{5});
  EXPECT_TRUE(Logged("This Gear Joint must be assigned 2 Other Joints"));
  EXPECT_EQ(g_seen.gears, 0);
  EXPECT_TRUE(Logged("This Joint must be assigned 2 Bodies to connect in order to be created"));
  mouse->SetTarget({1.05f, 1, 0});  // within Accuracy of the joint object: not sent
  EXPECT_EQ(g_seen.mouseTargets, 0);
  mouse->SetTarget({2, 1, 0});
  EXPECT_EQ(g_seen.mouseTargets, 1);
  ASSERT_NE(weld->ThingPtr, 0);
  // Saved before Delete() so that the old handle can be tried again below.
  LfHandle h = weld->ThingPtr;
  weld->Delete();
  // Emptied so that the message can come only from the second deletion.
  log.clear();
  AQAPINative::Module()->DeleteJoint(weld->aqman->worldPtr, h);
  EXPECT_TRUE(Logged("DeleteJoint: dead"));  // Delete removed it
}

}  // namespace
