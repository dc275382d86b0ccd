// Particle systems, groups and drawers, and the helper behaviours, in a headless scene over the real
// module: pooled records, drop pools, group colours and flags, the destroyer's counts, spawners,
// accelerators, the ray caster and the body deleter.
#include <cmath>
#include <string>
#include <vector>

#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIParticles.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQBody.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQBodyAccelerator.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQManager.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQParticleAccelerator.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQParticleDestroyer.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQParticleSpawner.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQPrefabSpawner.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQRayCaster.h"
#include "GameEngine/Modules/External/Aqualoom2D/DeleteBodyOnContact.h"
#include "GameEngine/Modules/External/Aqualoom2D/Fixtures/AQFixtureBox.h"
#include "GameEngine/Modules/External/Aqualoom2D/ParticleDrawingScripts/AQDrawParticleSystem.h"
#include "GameEngine/Modules/External/Aqualoom2D/ParticleDrawingScripts/FoamWeightDrawer.h"
#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticleGroup.h"
#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticleGroupBox.h"
#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticleGroupCircle.h"
#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticleGroupPoly.h"
#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticleSystem.h"
#include "Platform/Assets/Texture2D.h"
#include "Platform/Core/LayerMask.h"
#include "tests/GameEngine/Modules/External/Aqualoom2D/PhysicsFixture.h"

using Engine::GameObject;
using Engine::Vector3;

namespace {

// Runs particle systems, groups, drawers and helper behaviours in small scenes over the real
// physics module. Tests build objects inside Scene(), advance with Steps(), then compare what the
// components hold with what the module reports. Where the value passed to the module matters,
// Record() puts a table in front of it that notes the arguments in g_seen and forwards the call.
// Record() has to run before Scene(), or the calls made while the scene starts go unseen.
struct Seen {
  std::vector<int> groupColor;
  std::vector<Engine::Vector2> forces;
};
Seen g_seen;
// Static because Override is given its address, and the table is used long after Record() returns.
AQAPINative::Table g_recorder;

void Record() {
  g_seen = {};
  const AQAPINative::Table* module = AQAPINative::Module();
  if (!module) {
    ADD_FAILURE() << "liquidfundll did not open";
    return;
  }
  // Copies the whole table first, so the functions not replaced below reach the module unchanged.
  g_recorder = *module;
  // Table entries are plain function pointers, which a lambda converts to only without captures.
  // That is why the results go to the global g_seen.
  g_recorder.CreateParticleGroup = [](LfHandle s, std::int32_t pf, std::int32_t gf, float angle, float strength,
                                      float av, float vx, float vy, LfHandle shape, std::int32_t r, std::int32_t g,
                                      std::int32_t b, std::int32_t a, float stride, float life, std::int32_t user) {
    // Keeps only the latest group: four colour values, then the particle flags. A scene that makes
    // several groups leaves the last one here.
    g_seen.groupColor = {r, g, b, a, pf};
    // Forwards through the module's own table; going through g_recorder would call this lambda
    // again without end.
    return AQAPINative::Module()->CreateParticleGroup(s, pf, gf, angle, strength, av, vx, vy, shape, r, g, b, a, stride,
                                                      life, user);
  };
  g_recorder.ApplyForceToCentreOfBody = [](LfHandle body, float x, float y) {
    // Forces are appended, unlike group colours, so a test can see whether there were none and
    // which came last.
    g_seen.forces.push_back({x, y});
    AQAPINative::Module()->ApplyForceToCentreOfBody(body, x, y);
  };
  AQAPINative::Override(&g_recorder);
}

class ParticleScene : public PhysicsTest::PhysicsFixture {
 protected:
  // There is no gravity by default, so particles stay about where a test puts them.
  AQManager& Manager(Engine::Vector2 gravity = {0, 0}, bool contacts = false) {
    auto& m = Object("Manager").AddComponent<AQManager>();
    m.Gravity = gravity;
    m.UseContactListener = contacts;
    return m;
  }
  AQParticleSystem& System(float radius = 0.1f) {
    auto& s = Object("Water").AddComponent<AQParticleSystem>();
    s.ParticleRadius = radius;
    // Both are switched on because drawers and the destroyer sort particles by the user data in
    // the records.
    s.GetUserData = true;
    s.GetWeights = true;
    return s;
  }
  AQParticleGroupBox& BoxGroup(Vector3 at, Engine::Vector2 size, bool spawn = true) {
    auto& g = Object("Group", at).AddComponent<AQParticleGroupBox>();
    g.Size = size;
    g.SpawnOnPlay = spawn;
    return g;
  }
  // Uses the native handle of the system, so call it only after Scene() has built it.
  int Made(AQParticleSystem& s, float x, float y, int r, int g, int b) {
    return AQAPIParticles::CreateParticleInSystem(s.PartSysPtr, 0, x, y, 0, 0, r, g, b, 255, 0);
  }
  static int Shown(const AQDrawParticleSystem& d) { return static_cast<int>(d.activePool.size()); }
};

TEST_F(ParticleScene, DropsFollowTheParticleCountOneHiddenPerStep) {
  AQParticleSystem* sys = nullptr;
  AQDrawParticleSystem* drawer = nullptr;
  Scene([&] {
    Manager();
    sys = &System();
    drawer = &Object("Drawer").AddComponent<AQDrawParticleSystem>();
    drawer->transform()->SetParent(sys->transform());
    // The pixel buffer is 100 * 100 * 4 = 40000 bytes; the sprite's 100-pixel size enters the
    // scale checked below.
    drawer->DropTexture = std::make_shared<Engine::Assets::Sprite>(
        "drop", std::make_shared<Engine::Assets::Texture2D>("drop", 100, 100, std::vector<std::uint8_t>(40000)));
  });
  EXPECT_TRUE(sys->Particles.empty());
  // A grid of ten by ten at 0.3 spacing, wider than the particle diameter of 0.2, so neighbours do
  // not push each other.
  for (int i = 0; i < 100; ++i) Made(*sys, 0.3f * static_cast<float>(i % 10), 0.3f * static_cast<float>(i / 10), 255, 0, 0);
  Steps(1);
  ASSERT_EQ(sys->Particles.size(), 100u);
  EXPECT_EQ(Shown(*drawer), 100);
  Engine::SpriteRenderer* drop = drawer->activePool.front().Get();
  EXPECT_EQ(drop->gameObject()->name(), "WaterDrop");
  EXPECT_EQ(drop->gameObject()->layer(), Engine::LayerMask::NameToLayer("Water"));
  EXPECT_EQ(drop->gameObject()->hideFlags(), Engine::HideFlags::HideInHierarchy);
  EXPECT_EQ(drop->transform()->parent(), drawer->transform());
  EXPECT_EQ(drop->sprite(), drawer->DropTexture);
  EXPECT_NEAR(drop->transform()->localScale().x, 0.8f, 1e-6);  // a 100-pixel sprite, radius 0.1
  EXPECT_FLOAT_EQ(drop->color.r, 1.0f);
  // Down to 40: one drop hidden per step, 60 steps before exactly 40 show.
  std::vector<float> box = {4, -1, 1.05f, 4, 1.05f, 4, 4, -1, 4};
  LfHandle region = AQAPINative::Module()->GetPolygonShapeDef(box.data());
  // The region starts at y = 1.05. Rows at 0, 0.3, 0.6 and 0.9 stay, and the six rows from 1.2 to
  // 2.7 go, which makes 60.
  EXPECT_EQ(AQAPIParticles::DestroyParticlesInShape(sys->PartSysPtr, region, 0, 0, 0, false), 60);
  Steps(1);  // the manager's step removes them before the system reads
  EXPECT_EQ(sys->Particles.size(), 40u);
  // The record list drops to 40 at once, but the drawer retires one drop in the same step: 100 - 1
  // = 99.
  EXPECT_EQ(Shown(*drawer), 99);
  // 99 - 58 = 41, one step short of the target, so the next step shows that hiding stops at
  // exactly 40.
  Steps(58);
  EXPECT_EQ(Shown(*drawer), 41);
  Steps(1);
  EXPECT_EQ(Shown(*drawer), 40);
  // Hidden drops are kept for reuse, not destroyed: 40 active and 60 inactive still make 100.
  EXPECT_EQ(drawer->deactivePool.size(), 60u);
  // All gone: empty Particles, and one drop hidden per step until none.
  AQAPIParticles::DestroyParticlesInShape(sys->PartSysPtr, AQAPINative::Module()->GetCircleShapeDef(50, 0, 0), 0, 0, 0, false);
  Steps(1);
  EXPECT_TRUE(sys->Particles.empty());
  // The step that empties the list already hides one of the 40 drops, which leaves 39 for the
  // steps below.
  EXPECT_EQ(Shown(*drawer), 39);
  Steps(39);
  EXPECT_EQ(Shown(*drawer), 0);
}

TEST_F(ParticleScene, TwoDrawersDrawDisjointSetsByUserData) {
  AQParticleSystem* sys = nullptr;
  AQDrawParticleSystem *zero = nullptr, *one = nullptr;
  Scene([&] {
    Manager();
    sys = &System();
    zero = &Object("Zero").AddComponent<AQDrawParticleSystem>();
    one = &Object("One").AddComponent<AQDrawParticleSystem>();
    // The other drawer keeps its default and takes the particles with user data 0.
    one->DrawParticlesWithThisUserData = 1;
    zero->transform()->SetParent(sys->transform());
    one->transform()->SetParent(sys->transform());
    auto& a = BoxGroup({0, 0, 0}, {0.45f, 0.45f});
    a.Stride = 0.15f;
    auto& b = BoxGroup({5, 0, 0}, {0.3f, 0.3f});
    b.Stride = 0.15f;
    b.UserData = 1;
  });
  Steps(1);
  int ones = 0;
  // Adds 1 for a match, as a comparison converts to 0 or 1.
  for (auto& p : sys->Particles) ones += p->UserData == 1;
  EXPECT_GT(ones, 0);
  EXPECT_EQ(Shown(*one), ones);
  // The two counts add up to all particles, so none is drawn twice or left out.
  EXPECT_EQ(Shown(*zero), static_cast<int>(sys->Particles.size()) - ones);
}

TEST_F(ParticleScene, RecordsOfAStepStayValidThroughLaterQueriesOfThatStep) {
  AQParticleSystem* sys = nullptr;
  Scene([&] {
    Manager();
    sys = &System();
    BoxGroup({0, 0, 0}, {0.6f, 0.6f});
  });
  Steps(1);
  // The picks below name particles 2 and 3, so at least four must exist.
  ASSERT_GE(sys->Particles.size(), 4u);
  // Copies the pointers, so the records can be compared after later queries, whatever happens to
  // the list.
  auto kept = sys->Particles;
  Vector3 first = kept[0]->Position;
  // The count comes first: two particles, number 3 and then number 2.
  std::vector<int> pick = {2, 3, 2};
  auto picked = sys->GetSelectedPartDetails(pick, true, false, false, false, false, false);
  ASSERT_EQ(picked.size(), 2u);
  for (auto& p : picked)
    for (auto& k : kept) EXPECT_NE(p.get(), k.get()) << "a record of Particles was handed out again";
  // Catches a pool that overwrites a record still in use, which the pointer check alone could
  // miss.
  EXPECT_EQ(kept[0]->Position, first);
  // Slots past what the module returns stay empty; arrays that lie about their count are refused.
  std::vector<int> missing = {3, 0, 9999, 1};
  auto some = sys->GetSelectedPartDetails(missing, true, false, false, false, false, false);
  ASSERT_EQ(some.size(), 3u);
  // Found records are packed at the front. The list asks for 0, 9999 and 1, yet the empty slot is
  // the last one and not the middle one, so a slot's position does not tell which index it
  // answers.
  EXPECT_TRUE(some[0] && some[1] && !some[2]);
  // Promises five indices and holds one; the next line has a negative count. Both give an empty
  // result instead of empty slots.
  EXPECT_TRUE(sys->GetSelectedPartDetails({5, 1}, true, true, true, true, true, true).empty());
  EXPECT_TRUE(sys->GetSelectedPartDetails({-1}, true, true, true, true, true, true).empty());
  // The shape is placed by this transform, far from the particles, so the result is just the count
  // 0.
  auto& far = Object("Far", {50, 50, 0});
  EXPECT_EQ(sys->GetParticlesInShape(AQAPINative::Module()->GetCircleShapeDef(0.1f, 0, 0), *far.transform()),
            std::vector<int>{0});
}

TEST_F(ParticleScene, GroupColoursFlagsAndTheDeleteOfADecomposedGroup) {
  Record();
  AQParticleSystem* sys = nullptr;
  AQParticleGroupPoly* ell = nullptr;
  Scene([&] {
    Manager();
    sys = &System(0.05f);
    auto& g = BoxGroup({0, 0, 0}, {0.5f, 0.5f});
    g._Color = {1, 0.5f, 0, 1};
    g.ParticlesMaterial = std::make_shared<AQParticleMaterial>();
    g.ParticlesMaterial->viscous = true;
    g.ParticlesMaterial->tensile = true;
    ell = &Object("L").AddComponent<AQParticleGroupPoly>();
    ell->DefinePoints({{3, 0, 0}, {5, 0, 0}, {5, 1, 0}, {4, 1, 0}, {4, 2, 0}, {3, 2, 0}});
  });
  // Shows that group creation went through the recorder at all.
  ASSERT_EQ(g_seen.groupColor.size(), 5u);
  // The L has a reflex corner at (4, 1), so it takes more than one convex part, and the extra
  // groups are held in SubPtrs.
  EXPECT_TRUE(ell->SubPtrs);
  Steps(1);
  int before = static_cast<int>(sys->Particles.size());
  int inBox = 0;
  // The box reaches only to x = 0.25 and the L starts at x = 3, so x < 1 separates their
  // particles.
  for (auto& p : sys->Particles) inBox += p->Position.x < 1;
  ell->Delete();
  Steps(2);
  // What remains must be the box's particles alone. Deleting only the main group of the L would
  // leave those of its extra parts.
  EXPECT_EQ(static_cast<int>(sys->Particles.size()), inBox) << "the L's extra part stayed (" << before << " before)";
  AQParticleMaterial m;
  m.viscous = m.tensile = true;
  // 160 is 32 + 128, one bit for each of the two flags.
  EXPECT_EQ(m.GetInt(), 160);
}

TEST_F(ParticleScene, GroupColourTruncatesToBytes) {
  Record();
  Scene([&] {
    Manager();
    System();
    BoxGroup({0, 0, 0}, {0.5f, 0.5f})._Color = {1, 0.5f, 0, 1};
  });
  // 0.5 * 255 = 127.5 becomes 127, not 128. The final 0 is the particle flags of a group without a
  // material.
  EXPECT_EQ(g_seen.groupColor, (std::vector<int>{255, 127, 0, 255, 0}));
}

TEST_F(ParticleScene, TheDestroyerCountsByUserDataAndColour) {
  AQParticleSystem* sys = nullptr;
  AQParticleDestroyer* destroyer = nullptr;
  std::vector<std::vector<int>> reports;
  Scene([&] {
    Manager();
    sys = &System(0.05f);
    auto& d = Object("Destroyer", {10, 0, 0});
    // The 1 by 1 box spans x from 9.5 to 10.5, so the particles made at 9.8, 10 and 10.2 all lie
    // inside.
    d.AddComponent<AQFixtureBox>().Size = {1, 1};
    destroyer = &d.AddComponent<AQParticleDestroyer>();
  });
  destroyer->SetDestroyListener([&](std::vector<int> r) { reports.push_back(std::move(r)); });
  Steps(2);
  EXPECT_TRUE(reports.empty()) << "nothing inside, nothing reported";
  Made(*sys, 10, 0, 59, 224, 255);
  Made(*sys, 10.2f, 0, 214, 160, 134);
  Made(*sys, 9.8f, 0, 255, 0, 0);
  Steps(1);
  ASSERT_EQ(reports.size(), 1u);
  // The total comes first, then one count per kind. The three particles differ only in colour,
  // which is enough to put one in each.
  EXPECT_EQ(reports[0], (std::vector<int>{3, 1, 1, 1}));
  AQParticle seven;
  seven.UserData = 7;
  seven._Color = {0.8392157f, 0.627451f, 0.5254902f, 1};
  // The colour is 214, 160, 134 in bytes, the same as the second particle above. Non-zero user
  // data therefore outranks colour, which decides only when user data is 0.
  EXPECT_EQ(AQParticleDestroyer::Classify(seven), 0);  // any non-zero user data other than 1 and 2: normal
  seven.UserData = 2;
  EXPECT_EQ(AQParticleDestroyer::Classify(seven), 2);
  Steps(3);
  EXPECT_EQ(reports.size(), 1u);  // none destroyed since: nothing more reported
}

TEST_F(ParticleScene, ABurstSpawnerSpawnsWithinTheCallAndJoinedGroupsStayUsable) {
  AQParticleSpawner* spawner = nullptr;
  AQParticleSystem* sys = nullptr;
  Scene([&] {
    Manager();
    sys = &System(0.05f);
    auto& go = Object("Spawner", {0, 0, 0});
    auto& g = go.AddComponent<AQParticleGroupBox>();
    g.Size = {0.2f, 0.2f};
    // Keeps the group from spawning by itself, so the counts below come from the spawner alone.
    g.SpawnOnPlay = false;
    spawner = &go.AddComponent<AQParticleSpawner>();
    spawner->IsLoop = false;
    spawner->JoinGroups = true;
  });
  Steps(1);
  // Clears the log before the bursts, as the absence of a join error is checked at the end.
  log.clear();
  int per = 0;
  spawner->StartSpawning(3);
  // Read straight from the module with no step in between, which proves that a burst does not wait
  // for frames.
  per = AQAPINative::Module()->GetNumberOfParticles(sys->PartSysPtr);
  EXPECT_GT(per, 0);
  EXPECT_EQ(per % 3, 0);
  spawner->StartSpawning(2);
  // per / 3 is the size of one group, and 3 + 2 groups have been spawned by now. The second burst
  // also has to join onto what the first one left.
  EXPECT_EQ(AQAPINative::Module()->GetNumberOfParticles(sys->PartSysPtr), per / 3 * 5);
  EXPECT_FALSE(Logged("JoinParticleGroups")) << "every join found its groups";
  EXPECT_FALSE(spawner->HasLaunch);
}

TEST_F(ParticleScene, ASpawnerWithoutAGroupIsAnError) {
  Scene([&] {
    Manager();
    System();
    auto& s = Object("Lonely").AddComponent<AQParticleSpawner>();
    s.IsLoop = false;
  });
  // The burst is asked for after the scene is built, so the error comes from StartSpawning finding
  // no group beside it.
  GameObject::Find("Lonely")->GetComponent<AQParticleSpawner>()->StartSpawning(1);
  EXPECT_TRUE(Logged("has no particle group"));
}

TEST_F(ParticleScene, HelpersWithoutTheirFixtureOrSystemAreErrors) {
  Scene([&] {
    Manager();
    System();
    auto& d = Object("Destroyer");
    // The scene has a single system, so neither 3 here nor -1 below finds one. This object also
    // lacks a fixture, and both problems must be logged, not just the first.
    d.AddComponent<AQParticleDestroyer>().ParticleSystemImIn = 3;
    auto& a = Object("Accelerator");
    a.AddComponent<AQFixtureBox>();
    a.AddComponent<AQParticleAccelerator>().ParticleSystemImIn = -1;
  });
  Steps(2);
  EXPECT_TRUE(Logged("AQParticleDestroyer on 'Destroyer': no particle system 3"));
  EXPECT_TRUE(Logged("AQParticleDestroyer on 'Destroyer' needs a fixture for its shape"));
  EXPECT_TRUE(Logged("AQParticleAccelerator on 'Accelerator': no particle system -1"));
}

TEST_F(ParticleScene, TheBodyAcceleratorPushesTouchingBodiesByTheDistanceToItsTarget) {
  Record();
  Scene([&] {
    Manager({0, -10});
    auto& pad = Object("Pad", {0, 0, 0});
    pad.AddComponent<AQBody>();
    pad.AddComponent<AQFixtureBox>().Size = {4, 1};
    auto& acc = pad.AddComponent<AQBodyAccelerator>();
    acc.target = Object("Target", {2, 0, 0}).transform();
    auto& box = Object("Box", {0, 1, 0});
    // The lower edge of the box is at 0.5, level with the top of the pad, so they start in touch
    // and gravity keeps them so.
    box.AddComponent<AQBody>().BodyType = AQBodyTypes::Dynamic;
    box.AddComponent<AQFixtureBox>().Size = {1, 1};
  });
  Steps(30);
  ASSERT_FALSE(g_seen.forces.empty());
  // The target at (2, 0) minus the pad at (0, 0) gives the force. Measured from the box, about one
  // unit higher, y would not be 0.
  EXPECT_EQ(g_seen.forces.back(), (Engine::Vector2{2, 0}));
}

TEST_F(ParticleScene, ARayThatHitsNothingGivesNoHits) {
  AQRayCaster* caster = nullptr;
  Scene([&] {
    Manager();
    System();
    caster = &Object("Caster").AddComponent<AQRayCaster>();
    caster->StartPoint = &Object("A", {0, 5, 0});
    caster->EndPoint = &Object("B", {5, 5, 0});
    auto& wall = Object("Wall", {3, 0, 0});
    wall.AddComponent<AQBody>();
    wall.AddComponent<AQFixtureBox>();
  });
  Steps(1);
  // The ray runs at y = 5, far above the wall at y = 0; a miss is an empty list, not a record
  // without a hit.
  EXPECT_TRUE(caster->RaycastWorld().empty());
  caster->EndPoint.Get()->transform()->SetPosition({5, 0, 0});
  caster->StartPoint.Get()->transform()->SetPosition({0, 0, 0});
  auto hits = caster->RaycastWorld();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].WhatDidIHit, AQRayCastHitType::AQFixture);
  // The wall is centred on x = 3 and its default box reaches 0.25 to either side, so a ray from
  // the left meets it at 2.75.
  EXPECT_NEAR(hits[0].Position.x, 2.75f, 0.02f);
}

TEST_F(ParticleScene, DeleteBodyOnContactDeletesWhatTouchesItWithTheListenerOnly) {
  for (bool contacts : {false, true}) {
    SCOPED_TRACE(contacts ? "with the listener" : "without the listener");
    // The framework calls these only around the whole test, so the loop calls them itself to give
    // both passes a fresh world.
    TearDown();
    SetUp();
    // Without this the message of the first pass would still be found in the second, where it must
    // be absent.
    log.clear();
    Scene([&] {
      Manager({0, -10}, contacts);
      auto& pit = Object("Pit", {0, 0, 0});
      pit.AddComponent<AQBody>();
      pit.AddComponent<AQFixtureBox>().Size = {4, 1};
      pit.AddComponent<DeleteBodyOnContact>();
      // Starts clear of the pit's top at 0.5, so the touch happens during the steps and not while
      // the scene is built.
      auto& box = Object("Box", {0, 1.2f, 0});
      box.AddComponent<AQBody>().BodyType = AQBodyTypes::Dynamic;
      box.AddComponent<AQFixtureBox>();
    });
    Steps(60);
    EXPECT_EQ(Logged("This body destroyer needs 'Use Contact Listener'"), !contacts);
    // Without the listener no contacts are reported, so the box survives and only the message
    // appears.
    EXPECT_EQ(GameObject::Find("Box") == nullptr, contacts);
    EXPECT_NE(GameObject::Find("Pit"), nullptr);
  }
}

TEST_F(ParticleScene, AFoamDrawerColoursByTheCurveOfTheWeight) {
  FoamWeightDrawer d;
  d.Foam = {1, 1, 1, 1};
  d.Liquid = {0, 0, 1, 1};
  // Weights from 0 to 2 map to 0 to 1, so weight 1 gives 0.5, halfway between foam and liquid: red
  // is 0.5, and blue is 1 in both.
  d.curve = Engine::AnimationCurve::Linear(0, 0, 2, 1);
  AQParticle p;
  p.Weight = 1;
  Engine::Color c = d.ColorOf(p);
  EXPECT_FLOAT_EQ(c.r, 0.5f);
  EXPECT_FLOAT_EQ(c.b, 1.0f);
  p.Weight = 9;
  // Weight 9 is past the last key, where the curve holds at 1. That end is the liquid colour,
  // whose red is 0; a curve value of 0 would be foam.
  EXPECT_FLOAT_EQ(d.ColorOf(p).r, 0.0f);  // clamped
}

}  // namespace
