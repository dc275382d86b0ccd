// The facades and the callers' decoders: empty buffers of every layout when the module is missing,
// script arrays refused before the module reads them, and module buffers of every shape decoded safely.
#include <cmath>
#include <limits>
#include <vector>

#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIBody.h"
#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIContacts.h"
#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIParticles.h"
#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIRaycast.h"
#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIShape.h"
#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIWorld.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQBody.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQContactListener.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQManager.h"
#include "GameEngine/Modules/External/Aqualoom2D/Fixtures/AQFixtureBox.h"
#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticleGroupBox.h"
#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticleSystem.h"
#include "tests/GameEngine/Modules/External/Aqualoom2D/PhysicsFixture.h"

namespace {

// Checks the boundary between the C++ code and the native physics module. With the module
// overridden as missing, facade calls must still return buffers that callers can read, and a whole
// scene must step. Script arrays carry their own count in the first element, and that count is
// checked before anything is handed on. In the other direction, AQContactListener::Decode turns a
// flat float buffer into contact records, with hand-built buffers standing in for the module's.
class Facades : public PhysicsTest::PhysicsFixture {};

TEST_F(Facades, WithoutTheModuleEveryCallGivesZeroOrTheEmptyBufferOfItsLayout) {
  // Must come before the first facade call; from here on the module counts as missing.
  AQAPINative::Override(nullptr, true);
  EXPECT_EQ(AQAPIWorld::CreateWorld(0, -10), 0);
  const float* c = AQAPIContacts::UpdateContactListener(1);
  // Three zeros are the three contact counts, which Decode reads as three empty lists.
  EXPECT_EQ(c[0] + c[1] + c[2], 0.0f);
  const float* poses = AQAPIBody::GetAllBodyInfo({1, 2, 3});
  // Three bodies were asked for, so nine floats, three per body, must be readable and zero.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(poses[i], 0.0f);
  EXPECT_EQ(AQAPIBody::GetBodyContacts(1)[0], 0);
  const float* r = AQAPIRaycast::RaycastWorld(1, 0, 0, 1, 1, 1, true);
  EXPECT_EQ(r[0] + r[1], 0.0f);
  EXPECT_EQ(AQAPIParticles::GetParticlesDetails(1, true, true, true, true, true, true)[0], 0.0f);
  EXPECT_EQ(AQAPIParticles::GetParticlesInShape(1, 1, 0, 0, 0)[0], 0);
  // Handle and index lists start with their count, so a lone 0 is an empty list and not a handle.
  EXPECT_EQ(AQAPIBody::GetBodyFixturesList(1), std::vector<LfHandle>{0});
  // A whole scene runs on without physics.
  AQBody* body = nullptr;
  AQParticleSystem* sys = nullptr;
  Scene([&] {
    Object("Manager").AddComponent<AQManager>().UseContactListener = true;
    auto& go = Object("Box", {0, 3, 0});
    body = &go.AddComponent<AQBody>();
    body->BodyType = AQBodyTypes::Dynamic;
    go.AddComponent<AQFixtureBox>();
    sys = &Object("Water").AddComponent<AQParticleSystem>();
    Object("Group").AddComponent<AQParticleGroupBox>();
  });
  Steps(5);
  // The body component exists but has no native body behind it, so its handle stays 0 through all
  // steps.
  EXPECT_EQ(body->ThingPtr, 0);
  EXPECT_TRUE(sys->Particles.empty());
  EXPECT_EQ(body->GetContacts(), std::vector<int>{0});
}

TEST_F(Facades, ScriptArraysThatLieAboutTheirCountAreRefused) {
  struct Case {
    const char* why;
    std::vector<float> vertices;
  };
  // The first float is the number of points and x, y pairs follow. A count of 4 promises 8
  // coordinates where only 6 are present. NaN needs its own case because comparisons with it are
  // false, so a plain range test can let it through.
  const Case cases[] = {
      {"empty", {}},
      {"negative count", {-3, 0, 0}},
      {"count past the end", {4, 0, 0, 1, 0, 1, 1}},
      {"fractional count", {2.5f, 0, 0, 1, 0, 1, 1}},
      {"not a number", {std::numeric_limits<float>::quiet_NaN(), 0, 0}},
  };
  for (const Case& c : cases) {
    // Cleared per case, otherwise the message of an earlier case would satisfy this one.
    log.clear();
    EXPECT_EQ(AQAPIShape::GetPolygonShapeDef(c.vertices), 0) << c.why;
    EXPECT_EQ(AQAPIShape::GetChainShapeDef(c.vertices, false), 0) << c.why;
    EXPECT_TRUE(Logged("runs past its end")) << c.why;
  }
  // Same layout with integers: {3, 1, 2} promises three indices and holds two.
  const std::vector<std::vector<int>> badIndices = {{}, {-1}, {3, 1, 2}};
  for (const auto& indices : badIndices) {
    log.clear();
    // A refused query returns a buffer whose leading count is 0, so a caller that loops over the
    // count does nothing.
    EXPECT_EQ(AQAPIParticles::GetSelectedParticlesDetails(1, indices, true, true, true, true, true, true)[0], 0.0f);
    AQAPIParticles::ApplyForceToSelectedParticles(1, indices, 1, 1);
    EXPECT_TRUE(Logged("runs past its end"));
  }
}

TEST_F(Facades, TheContactDecoderTakesBuffersOfEveryShape) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* why;
    std::vector<float> buffer;
    std::size_t ff, pf, pp;
  };
  // Three counts come first, then the records: 11 floats per fixture contact, 6 per
  // particle-fixture contact and 3 per particle pair, 23 floats here.
  std::vector<float> one = {1, 1, 1, 3, 7, 0, 2, 1.5f, 2.5f, 0, 0, 0, -1, 1,  // fixture record
                            0, 4, 3, 0, 0.5f, 0.5f,                            // particle-fixture
                            0, 1, 2};                                          // particle-particle
  // The bad buffers hold nothing past the three counts, so a decoder that believed a wrong count
  // would read beyond the vector. 0.9 becomes 0 and therefore reads no record.
  const Case cases[] = {
      {"nothing", {0, 0, 0}, 0, 0, 0},
      {"one of each", one, 1, 1, 1},
      {"negative counts read as none", {-2, -1, -5}, 0, 0, 0},
      {"counts that are not numbers read as none", {nan, nan, nan}, 0, 0, 0},
      {"a fractional count truncates", {0.9f, 0, 0}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The arguments are the record lengths and must match the buffer's layout, as they tell the
    // decoder how far to advance.
    AQContactListener l(11, 6, 3);
    l.Decode(c.buffer.data());
    // Fatal on purpose, because the lines below dereference the list.
    ASSERT_TRUE(l.FixtureFixtureContacts) << c.why;
    EXPECT_EQ(l.FixtureFixtureContacts->size(), c.ff) << c.why;
    EXPECT_EQ(l.ParticleFixtureContacts->size(), c.pf) << c.why;
    EXPECT_EQ(l.ParticleParticleContacts->size(), c.pp) << c.why;
  }
  AQContactListener l(11, 6, 3);
  l.Decode(one.data());
  const AQContactFixFix& f = (*l.FixtureFixtureContacts)[0];
  // Both body indices come first in the buffer, then both fixture indices.
  EXPECT_EQ(f.BodyAIndex, 3);
  EXPECT_EQ(f.BodyBIndex, 7);
  EXPECT_EQ(f.FixtureAIndex, 0);
  EXPECT_EQ(f.FixtureBIndex, 2);
  // The buffer holds only x and y for points and normals; z is filled with 0.
  EXPECT_EQ(f.ManifoldPoint1, (Engine::Vector3{1.5f, 2.5f, 0}));
  EXPECT_EQ(f.Normal, (Engine::Vector3{0, -1, 0}));
  EXPECT_TRUE(f.IsTouching);
  // The body index is the third float of its record, after two other indices.
  EXPECT_EQ((*l.ParticleFixtureContacts)[0].BodyIndex, 3);
  EXPECT_EQ((*l.ParticleParticleContacts)[0].ParticleBIndex, 2);
}

}  // namespace
