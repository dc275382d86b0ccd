// Particle systems at fixed seeds and steps: counts from the rate, bursts, delay, duration and the cap;
// positions of every shape against the closed form of their motion; colours, sizes and sheet tiles over
// lifetime; the play states; and frames that repeat whatever the frame rate.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Platform/Core/GameObject.h"
#include "Platform/Core/Transform.h"
#include "Platform/Particles/ParticleSystem.h"
#include "Platform/Particles/ParticleSystemRenderer.h"
#include "tests/Support/Frames/EngineFixture.h"

using namespace Engine;

namespace {

// Downward pull in units per second squared, for the closed-form fall in the edge test; the engine
// has to use the same value for that test to hold.
constexpr float kG = 9.81f;

// Builds systems whose particle count depends on what the test sets. Frames advances by 1/60 s
// unless a step is passed, so 30 frames stand for 0.5 s in the tests below.
class ParticleSystemTest : public Lumeko::Testing::EngineFixture {
 protected:
  // A system that does not start by itself, emitting nothing until a test says so.
  ParticleSystem& System(const char* name = "ps") {
    ParticleSystem& ps = GameObject::Create(name).AddComponent<ParticleSystem>();
    // Both are cleared before a frame runs: the defaults would start the system by itself and add
    // 10 particles a second to the test's own.
    ps.main.playOnAwake = false;
    ps.emission.rateOverTime = 0.0f;
    return ps;
  }
  // One burst of `n` at the start, speed `speed`, long lives.
  static void Burst(ParticleSystem& ps, int n, float speed) {
    // Replaces the bursts set before and only configures: the caller still has to call Play or
    // Simulate. The 100 s lifetime keeps all n countable; a test about ageing overrides it
    // afterwards.
    ps.emission.bursts = {ParticleSystemBurst{0, static_cast<float>(n), 1, 0.01f, 1}};
    ps.main.startSpeed = speed;
    ps.main.startLifetime = 100.0f;
  }
};

// The rate cases stop between two emissions, so rounding in the clock cannot move a particle
// across the check: 33 frames are 0.55 s, after emissions at 0.1, 0.2, 0.3, 0.4 and 0.5 s. In the
// lifetime case 58 frames are 0.967 s, so what was born before 0.717 s is gone.
TEST_F(ParticleSystemTest, CountsFollowRateLifetimeDurationAndCap) {
  struct Case {
    const char* why;
    float rate, lifetime, duration, delay;
    bool loop;
    int max;
    int frames;
    int expected;
  } cases[] = {
      {"rate 10 for 0.55 s: one each 0.1 s", 10, 100, 5, 0, false, 1000, 33, 5},
      {"lifetime 0.25 s at 0.97 s: those of 0.8 and 0.9 s live", 10, 0.25f, 5, 0, false, 1000, 58, 2},
      {"emission ends with a duration of 0.95 s", 10, 100, 0.95f, 0, false, 1000, 120, 9},
      {"a looping duration of 1 s carries its fraction over 2.55 s", 10, 100, 1, 0, true, 1000, 153, 25},
      {"a delay of 0.5 s shifts emission: 3 by 0.85 s", 10, 100, 5, 0.5f, false, 1000, 51, 3},
      {"no more than maxParticles", 100, 100, 5, 0, false, 7, 60, 7},
      {"maxParticles 0 emits nothing", 100, 100, 5, 0, false, 0, 60, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ParticleSystem& ps = System();
    ps.emission.rateOverTime = c.rate;
    ps.main.startLifetime = c.lifetime;
    ps.main.duration = c.duration;
    ps.main.startDelay = c.delay;
    ps.main.loop = c.loop;
    ps.main.maxParticles = c.max;
    ps.Play();
    Frames(c.frames);
    EXPECT_EQ(ps.particleCount(), c.expected);
    // Destroyed before the next case, so that one system at a time is simulated.
    Object::DestroyImmediate(ps.gameObject());
  }
}

TEST_F(ParticleSystemTest, BurstsFireAtTheirTimesEachCycle) {
  ParticleSystem& ps = System();
  ps.main.startLifetime = 100.0f;
  ps.main.duration = 1;
  ps.main.loop = true;
  // Twelve particles at 0.5 s, fired 3 times 0.1 s apart: at 0.5, 0.6 and 0.7 s. Nothing dies
  // within the test, so counts add up, and the second cycle (1.5 to 1.7 s) takes 36 to 72.
  ps.emission.bursts = {ParticleSystemBurst{0.5f, 12.0f, 3, 0.1f, 1}};
  ps.Play();
  struct Step {
    int frames;
    int expected;
  } steps[] = {{27, 0}, {6, 12}, {6, 24}, {6, 36}, {30, 36}, {30, 72}};  // 0.45, 0.55, 0.65, 0.75, 1.25, 1.75 s
  // The frames accumulate over the steps: the checks come 27, 33, 39, 45, 75 and 105 frames after
  // Play.
  for (const Step& s : steps) {
    Frames(s.frames);
    EXPECT_EQ(ps.particleCount(), s.expected) << "at " << ps.time() << " s into the cycle";
  }
}

TEST_F(ParticleSystemTest, ShapesPlaceAndAimParticlesAsTheirFormulas) {
  // Without gravity a particle moves speed * T = 1 unit along its start direction, so the shape
  // alone fixes where it must be. T has to match the 30 frames run in each block.
  const float T = 0.5f, speed = 2, r = 1.5f;
  // Circle with no thickness: on the rim, flying outwards.
  {
    ParticleSystem& ps = System();
    Burst(ps, 40, speed);
    ps.shape.shapeType = ParticleSystemShapeType::Circle;
    ps.shape.radius = r;
    // Zero thickness leaves just the rim, which makes the distance exact: 1.5 + 2 * 0.5 = 2.5 from
    // the centre.
    ps.shape.radiusThickness = 0;
    ps.Play();
    Frames(30);
    ASSERT_EQ(ps.particleCount(), 40);
    for (const Particle& p : ps.particles()) {
      EXPECT_NEAR(p.position.magnitude(), r + speed * T, 1e-4f);
      EXPECT_NEAR(p.position.z, 0, 1e-6f);
      // A zero cross product means that position and velocity lie on one line through the centre.
      EXPECT_NEAR(Vector3::Cross(p.position, p.velocity).magnitude(), 0, 1e-4f) << "radial";
    }
    Object::DestroyImmediate(ps.gameObject());
  }
  // Cone of 30 degrees from its rim: up +Z by cos, outwards by sin.
  {
    ParticleSystem& ps = System();
    Burst(ps, 40, speed);
    ps.shape.shapeType = ParticleSystemShapeType::Cone;
    ps.shape.radius = r;
    ps.shape.radiusThickness = 0;
    ps.shape.angle = 30;
    ps.Play();
    Frames(30);
    for (const Particle& p : ps.particles()) {
      // One unit of travel at 30 degrees gives z = cos 30 = 0.866 and 0.5 outwards, so the radius
      // grows from 1.5 to 2.0.
      EXPECT_NEAR(p.position.z, speed * T * std::cos(30 * 3.14159265f / 180), 1e-4f);
      EXPECT_NEAR(Vector3(p.position.x, p.position.y, 0).magnitude(), r + speed * T * 0.5f, 1e-4f);
    }
    Object::DestroyImmediate(ps.gameObject());
  }
  // Box of 2 x 4 x 1: inside it, moved along +Z.
  {
    ParticleSystem& ps = System();
    Burst(ps, 40, speed);
    ps.shape.shapeType = ParticleSystemShapeType::Box;
    ps.shape.scale = {2, 4, 1};
    ps.Play();
    Frames(30);
    // Both start outside the box on the wrong side, so the first particle replaces them.
    float minX = 9, maxX = -9;
    for (const Particle& p : ps.particles()) {
      EXPECT_LE(std::fabs(p.position.x), 1.0f);
      EXPECT_LE(std::fabs(p.position.y), 2.0f);
      // Start depths lie within 0.5 of the centre and then shift by 1 unit, so z ends between 0.5
      // and 1.5.
      EXPECT_LE(std::fabs(p.position.z - speed * T), 0.5f + 1e-5f);
      minX = std::min(minX, p.position.x), maxX = std::max(maxX, p.position.x);
    }
    EXPECT_GT(maxX - minX, 1.0f) << "spread over the box, not one point";
    Object::DestroyImmediate(ps.gameObject());
  }
}

// Moves the system halfway through the flight to tell the two spaces apart, and checks the
// renderer's vertices rather than the particles' positions, because the vertices are in world
// space in both modes.
TEST_F(ParticleSystemTest, EdgeParticlesFallUnderGravityInLocalAndWorldSpace) {
  const float speed = 3, r = 2;
  for (auto space : {ParticleSystemSimulationSpace::Local, ParticleSystemSimulationSpace::World}) {
    SCOPED_TRACE(space == ParticleSystemSimulationSpace::Local ? "local" : "world");
    ParticleSystem& ps = System();
    Burst(ps, 20, speed);
    ps.shape.shapeType = ParticleSystemShapeType::SingleSidedEdge;
    ps.shape.radius = r;
    ps.main.gravityModifier = 0.5f;
    ps.main.simulationSpace = space;
    ps.transform()->SetPosition({10, 0, 0});
    ps.Play();
    Frames(24);  // 0.4 s
    ps.transform()->SetPosition({20, 5, 0});  // world particles stay where they are; local ones follow
    Frames(24);  // 0.8 s
    const float T = 0.8f;
    // Launch along +Y less the fall under half gravity: 3 * 0.8 - 0.5 * 9.81 * 0.5 * 0.64 = 0.83.
    // Local particles are therefore drawn at y 5.83 and world ones at 0.83.
    float y = speed * T - 0.5f * kG * 0.5f * T * T;
    Vector3 origin = space == ParticleSystemSimulationSpace::World ? Vector3{10, 0, 0} : Vector3{20, 5, 0};
    ParticleSystemRenderer* renderer = ps.GetComponent<ParticleSystemRenderer>();
    ASSERT_NE(renderer, nullptr) << "added with the system";
    DrawGeometry g;
    ASSERT_TRUE(renderer->Geometry(g));
    // Four vertices for each of the 20 particles; the loop below indexes on that basis.
    ASSERT_EQ(g.vertices.size(), 80u);
    for (std::size_t i = 0; i < 20; ++i) {
      // The quad's corners are bottom-left, top-left, top-right, bottom-right around the particle.
      Vector3 centre = (g.vertices[i * 4].position + g.vertices[i * 4 + 2].position) * 0.5f;
      EXPECT_NEAR(centre.y, origin.y + y, 1e-3f);
      EXPECT_LE(std::fabs(centre.x - origin.x), r + 1e-4f);
    }
    Object::DestroyImmediate(ps.gameObject());
  }
}

TEST_F(ParticleSystemTest, FramesRepeatForOneSeedWhateverTheFrameRate) {
  // One second of a system with random speeds, sizes and directions, alone in the scene.
  auto make = [this](std::uint32_t seed) -> ParticleSystem& {
    ParticleSystem& ps = System();
    ps.randomSeed = seed;
    // The 25th particle is due at 25 / 25.5 = 0.98 s and the 26th after 1 s, so rounding cannot
    // change the count at either frame rate.
    ps.emission.rateOverTime = 25.5f;
    ps.main.startSpeed = MinMaxCurve(1, 4);
    ps.main.startSize = MinMaxCurve(0.2f, 0.6f);
    // Lives outlast the run, so no particle is removed and index i means the same particle in the
    // lists compared.
    ps.main.startLifetime = 10.0f;
    ps.main.gravityModifier = 1.0f;
    ps.shape.shapeType = ParticleSystemShapeType::Circle;
    ps.Play();
    return ps;
  };
  auto run = [&](std::uint32_t seed, int frames, double delta) {
    ParticleSystem& ps = make(seed);
    Frames(frames, delta);
    auto out = ps.particles();
    Object::DestroyImmediate(ps.gameObject());
    return out;
  };
  auto at60 = run(7, 60, 1.0 / 60);
  auto again = run(7, 60, 1.0 / 60);
  auto at30 = run(7, 30, 1.0 / 30);
  auto other = run(8, 60, 1.0 / 60);
  ASSERT_EQ(at60.size(), 25u);
  ASSERT_EQ(again.size(), 25u);
  ASSERT_EQ(at30.size(), 25u);
  for (std::size_t i = 0; i < at60.size(); ++i) {
    EXPECT_EQ(again[i].position, at60[i].position) << "the same frames, bit for bit";
    EXPECT_EQ(at30[i].startSize, at60[i].startSize) << "the same picks at half the frame rate";
    // Only the places get a tolerance: motion is summed over steps of a different length, while
    // the random picks must not depend on the steps.
    EXPECT_NEAR((at30[i].position - at60[i].position).magnitude(), 0, 1e-3f) << "and the same places";
  }
  EXPECT_NE(other[0].startSize, at60[0].startSize);

  // Playing again from stopped starts the same sequence.
  ParticleSystem& ps = make(7);
  // Stopping after 20 frames leaves the clock and the random sequence advanced; the exact match at
  // the end shows that Play after a clearing stop resets both.
  Frames(20);
  ps.Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(ps.particleCount(), 0);
  ps.Play();
  Frames(60);
  ASSERT_EQ(ps.particleCount(), 25);
  for (std::size_t i = 0; i < at60.size(); ++i) EXPECT_EQ(ps.particles()[i].position, at60[i].position);
}

TEST_F(ParticleSystemTest, ColourSizeAndSheetTileFollowTheParticlesAge) {
  ParticleSystem& ps = System();
  Burst(ps, 1, 0);
  // Set after Burst, which wrote 100. A life of 1 s makes age equal to the fraction of life: at
  // 0.3 green, blue and alpha are 1 - 0.3 = 0.7, the size is 2 * (1 - 0.15) = 1.7 and the tile is
  // floor(0.3 * 4) = 1, the top right one.
  ps.main.startLifetime = 1.0f;
  ps.main.startSize = 2.0f;
  ps.main.startColor = Color(1, 1, 1, 1);
  Gradient fade;
  fade.SetKeys({{Color(1, 1, 1), 0}, {Color(1, 0, 0), 1}}, {{1, 0}, {0, 1}});
  ps.colorOverLifetime.enabled = true;
  ps.colorOverLifetime.color = fade;
  ps.sizeOverLifetime.enabled = true;
  ps.sizeOverLifetime.size = MinMaxCurve(1, AnimationCurve::Linear(0, 1, 1, 0.5f));
  ps.textureSheetAnimation.enabled = true;
  ps.textureSheetAnimation.numTilesX = 2;
  ps.textureSheetAnimation.numTilesY = 2;
  struct Case {
    float age;
    Color color;
    float size;
    Vector2 uvMin, uvMax;  // tiles from the top-left, row by row
  } cases[] = {
      {0.1f, {1, 0.9f, 0.9f, 0.9f}, 1.9f, {0, 0.5f}, {0.5f, 1}},
      {0.3f, {1, 0.7f, 0.7f, 0.7f}, 1.7f, {0.5f, 0.5f}, {1, 1}},
      {0.6f, {1, 0.4f, 0.4f, 0.4f}, 1.4f, {0, 0}, {0.5f, 0.5f}},
      {0.9f, {1, 0.1f, 0.1f, 0.1f}, 1.1f, {0.5f, 0}, {1, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.age);
    // The third argument restarts the system, so the burst fires anew and its one particle has
    // exactly the case's age; the last, false, takes the time in a single step.
    ps.Simulate(c.age, true, true, false);
    ASSERT_EQ(ps.particleCount(), 1);
    const Particle& p = ps.particles()[0];
    EXPECT_NEAR(p.age(), c.age, 1e-5f);
    Color got = ps.CurrentColor(p);
    EXPECT_NEAR(got.g, c.color.g, 1e-4f);
    EXPECT_NEAR(got.b, c.color.b, 1e-4f);
    EXPECT_NEAR(got.a, c.color.a, 1e-4f);
    EXPECT_NEAR(ps.CurrentSize(p), c.size, 1e-4f);
    Vector2 mn, mx;
    ps.CurrentTile(p, mn, mx);
    // v grows upwards, so the top row of tiles spans v 0.5 to 1.
    EXPECT_EQ(mn, c.uvMin);
    EXPECT_EQ(mx, c.uvMax);
  }
}

// One random fraction t has to mix the channels together: t = 0.4 gives red 0.6, blue 0.4 and
// alpha 1 - 0.5 * 0.4 = 0.8. Separate picks for each channel would break the two sums checked
// here.
TEST_F(ParticleSystemTest, RandomStartColoursStayBetweenTheirTwoColours) {
  ParticleSystem& ps = System();
  Burst(ps, 50, 0);
  ps.main.startColor = MinMaxGradient(Color(1, 0, 0, 1), Color(0, 0, 1, 0.5f));
  ps.Simulate(0.1f);
  ASSERT_EQ(ps.particleCount(), 50);
  float lo = 1, hi = 0;
  for (const Particle& p : ps.particles()) {
    Color c = ps.CurrentColor(p);
    EXPECT_NEAR(c.r + c.b, 1, 1e-5f) << "on the line between the two";
    EXPECT_NEAR(c.a, 1 - 0.5f * c.b, 1e-5f);
    lo = std::min(lo, c.r), hi = std::max(hi, c.r);
  }
  // Fifty picks should come near both ends; a constant mix would satisfy the sums above but not
  // this.
  EXPECT_LT(lo, 0.2f);
  EXPECT_GT(hi, 0.8f);
}

// Walks one system through its states in sequence, so the later counts depend on the time left by
// the earlier steps. With rate 10 and lives of 0.5 s, at most about five emitted particles live at
// once.
TEST_F(ParticleSystemTest, PlayPauseStopClearEmitAndSimulate) {
  ParticleSystem& ps = System();
  ps.emission.rateOverTime = 10.0f;
  ps.main.startLifetime = 0.5f;
  ps.main.duration = 1;
  ps.main.loop = false;
  EXPECT_TRUE(ps.isStopped());
  ps.Emit(3);
  EXPECT_EQ(ps.particleCount(), 3) << "Emit works while stopped";
  EXPECT_FALSE(ps.isPlaying());
  Frames(36);  // 0.6 s: the emitted three died, nothing new
  EXPECT_EQ(ps.particleCount(), 0);

  ps.Play();
  Frames(21);  // 0.35 s: three
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_EQ(ps.particleCount(), 3);
  ps.Pause();
  EXPECT_TRUE(ps.isPaused());
  Frames(60);
  EXPECT_EQ(ps.particleCount(), 3) << "paused: nothing ages, nothing is emitted";
  ps.Play();
  EXPECT_TRUE(ps.isPlaying());
  Frames(6);  // 0.45 s
  EXPECT_EQ(ps.particleCount(), 4) << "resumed where it was";

  ps.Stop();
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_FALSE(ps.isEmitting());
  EXPECT_TRUE(ps.IsAlive()) << "stopped emitting; the live particles go on";
  EXPECT_FALSE(ps.isStopped());
  // 0.6 s outlasts the 0.5 s lives. Only when the last particle has died does the system count as
  // stopped.
  Frames(36);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_TRUE(ps.isStopped());
  EXPECT_FALSE(ps.IsAlive());

  ps.Play();
  Frames(21);
  ps.Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(ps.particleCount(), 0);
  ps.Play();
  Frames(21);
  ps.Clear();
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_TRUE(ps.isPlaying()) << "Clear keeps it playing";

  // Simulate fast-forwards from the start and pauses.
  ps.Simulate(0.45f);
  EXPECT_TRUE(ps.isPaused());
  EXPECT_EQ(ps.particleCount(), 4);
  ps.Simulate(0.2f, true, false);
  EXPECT_EQ(ps.particleCount(), 5) << "without restart it goes on: 0.65 s, those of 0.2 to 0.6 s live";
  // A non-looping system that ran its duration plays on while its particles live.
  ps.Play();
  // At 1.15 s the duration of 1 s is over, but a particle born at 0.9 s lives until 1.4 s. The
  // next 30 frames reach 1.65 s, after the last possible death at 1.5 s.
  Frames(30);  // 0.65 + 0.5 s
  EXPECT_FALSE(ps.isEmitting());
  EXPECT_TRUE(ps.isPlaying());
  Frames(30);
  EXPECT_TRUE(ps.isStopped());
}

TEST_F(ParticleSystemTest, BadTimesAndCountsDoNothingOrEnd) {
  ParticleSystem& ps = System();
  ps.emission.rateOverTime = 1000.0f;
  ps.main.startLifetime = 2.0f;
  ps.main.maxParticles = 100000;
  ps.main.duration = 0;  // the shortest duration instead
  ps.Emit(-5);
  EXPECT_EQ(ps.particleCount(), 0);
  // NaN and negative times are ignored altogether: the system stays stopped, where an accepted
  // Simulate would leave it paused.
  ps.Simulate(std::numeric_limits<float>::quiet_NaN());
  ps.Simulate(-1);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_TRUE(ps.isStopped());
  // Must finish without stepping through a billion seconds. What lives at the end is rate times
  // lifetime, 1000 * 2 = 2000, give or take the particles at either edge.
  ps.Simulate(1e9f);  // ends, with the last two seconds' particles
  EXPECT_TRUE(ps.isPaused());
  EXPECT_NEAR(ps.particleCount(), 2000, 2);
  // An infinite lifetime and rate yield no particles rather than a full cap.
  ps.main.startLifetime = std::numeric_limits<float>::infinity();
  ps.emission.rateOverTime = std::numeric_limits<float>::infinity();
  ps.Simulate(1);
  EXPECT_EQ(ps.particleCount(), 0);
}

// Counts a script can set without bound: each ends at once with the cap's particles, and the picks of
// what the cap discards still run, so the next particle is the one it would have been.
TEST_F(ParticleSystemTest, HugeCountsAndRatesEndAtTheCap) {
  constexpr int kHuge = std::numeric_limits<int>::max();
  struct Case {
    const char* why;
    int maxParticles;
    float rate;
    float lifetime;
    bool loop;
    float duration;
    float simulate;  // seconds of Simulate in one step, or 0: Emit(kHuge)
    int count;       // particles at the end, within `near`
    int near;
  } cases[] = {
      {"Emit of a huge count into a small cap", 1000, 0, 100, true, 5, 0, 1000, 0},
      {"a huge cap is held to the engine's ceiling", kHuge, 0, 100, true, 5, 0, 1'000'000, 0},
      {"a huge rate in one frame", 1000, 1e12f, 100, true, 5, 1.0f / 60, 1000, 0},
      // Ten billion due, of which only the last tenth of a second's live.
      {"a long step of a system that does not loop", 1'000'000, 1e6f, 0.1f, false, 1e6f, 1e4f, 100000, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ParticleSystem& ps = System();
    ps.main.maxParticles = c.maxParticles;
    ps.main.startLifetime = c.lifetime;
    ps.main.loop = c.loop;
    ps.main.duration = c.duration;
    ps.emission.rateOverTime = c.rate;
    if (c.simulate > 0) {
      // A single step makes everything fall due at once: 1e12 a second over 1/60 s is about 17
      // billion particles for a cap of 1000.
      ps.Simulate(c.simulate, true, true, false);
    } else {
      ps.Play();
      ps.Emit(kHuge);
    }
    EXPECT_NEAR(ps.particleCount(), c.count, c.near);
    Object::DestroyImmediate(ps.gameObject());
  }
  // One case asks for more than the ceiling, and its warning must be logged once, not repeated.
  EXPECT_EQ(CountLog(LogType::Warning, "maxParticles 2147483647 is held to 1000000"), 1u);
  // A full system discards without shifting the picks of what comes after.
  ParticleSystem& full = System("full");
  ParticleSystem& open = System("open");
  for (ParticleSystem* ps : {&full, &open}) {
    // A random range makes the lifetime depend on the picks; a constant would match even if the
    // sequences had drifted apart. No seed is set, so the comparison needs both systems to start
    // from the same one.
    ps->main.startLifetime = MinMaxCurve(1.0f, 9.0f);
    ps->Play();
  }
  full.main.maxParticles = 3;
  // Three particles fit and 1000 are discarded. The open system makes the same 1003 one after
  // another with room for each, so the next Emit must give both the 1004th particle of the
  // sequence.
  full.Emit(3 + 1000);
  open.Emit(3);
  open.Clear();
  for (int i = 0; i < 1000; ++i) open.Emit(1), open.Clear();
  full.Clear();
  full.Emit(1);
  open.Emit(1);
  ASSERT_EQ(full.particleCount(), 1);
  EXPECT_EQ(full.particles()[0].startLifetime, open.particles()[0].startLifetime);
  EXPECT_EQ(full.particles()[0].randomSeed, open.particles()[0].randomSeed);
}

// Adds the component directly, because System would switch playOnAwake off. 31 frames are 0.517 s,
// just after the fifth emission at 0.5 s.
TEST_F(ParticleSystemTest, PlaysOnAwakeAndCopiesWithItsObject) {
  GameObject& go = GameObject::Create("auto");
  ParticleSystem& ps = go.AddComponent<ParticleSystem>();
  ps.randomSeed = 3;
  ps.main.startSize = 0.25f;
  Frames(31);
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_EQ(ps.particleCount(), 5) << "rate 10 by default";
  GameObject& copy = Object::Instantiate(go);
  auto* c = copy.GetComponent<ParticleSystem>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->randomSeed, 3u);
  EXPECT_EQ(c->main.startSize.constant(), 0.25f);
  EXPECT_EQ(c->particleCount(), 0) << "settings copy, particles do not";
  // The renderer comes with the system, so a copy could end up with two: the copied one and one
  // added anew.
  EXPECT_EQ(copy.GetComponents<ParticleSystemRenderer>().size(), 1u);
}

}  // namespace
