// The physics benchmark: liquidfundll through its exports against Box2D 2.4.1 driven directly, in the
// same run, on one thread, 1/60 s steps with 6 velocity and 2 position iterations, median of 600 steps.
// The two worlds step in turn, so a burst of load on the machine lands on both sides.
//
//   particles_vs_box2d: 15,000 water particles (radius 0.05, stride 0.1) dropped into a static box,
//     recommended particle iterations, positions and colours read each step; against 15,000 Box2D
//     circles of that size and density on the same lattice, sleep off, positions read. Box2D's step
//     time over ours (goal: at least 1.5).
//   rigid_vs_box2d: 1,000 boxes and circles falling into a container of static boxes; our step with
//     GetAllBodyInfo and the contact recorder over Box2D's step copying the same records and poses
//     (goal: at most 1.1).
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "Platform/NativePhysics/LiquidFunApi.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kDt = 1.0f / 60;
constexpr int kSteps = 600;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

volatile float g_sink = 0;

// A static container [-w, w] x [0, h] of four boxes, on both sides.
void OurContainer(LfHandle world, float w, float h) {
  auto box = [&](float x, float y, float hw, float hh) {
    LfHandle b = CreateBody(world, 0, x, y, 0, 0, 0, 1, 0, 0, 1, 0);
    std::vector<float> v = {4, -hw, -hh, hw, -hh, hw, hh, -hw, hh};
    AddFixture(b, 0, GetPolygonShapeDef(v.data()), 1, 0.3f, 0, 0, 0);
  };
  box(0, -0.5f, w + 1, 0.5f);
  box(-w - 0.5f, h / 2, 0.5f, h / 2 + 1);
  box(w + 0.5f, h / 2, 0.5f, h / 2 + 1);
}
void PeerContainer(b2World& world, float w, float h) {
  auto box = [&](float x, float y, float hw, float hh) {
    b2BodyDef d;
    d.position.Set(x, y);
    b2PolygonShape s;
    s.SetAsBox(hw, hh);
    world.CreateBody(&d)->CreateFixture(&s, 1);
  };
  box(0, -0.5f, w + 1, 0.5f);
  box(-w - 0.5f, h / 2, 0.5f, h / 2 + 1);
  box(w + 0.5f, h / 2, 0.5f, h / 2 + 1);
}

double ParticlesVsBox2D() {
  constexpr float kRadius = 0.05f, kStride = 0.1f;
  constexpr int kColumns = 120, kRows = 125;  // 15,000
  const float halfW = kColumns * kStride / 2, height = 30;

  LfHandle world = CreateWorld(0, -9.81f);
  OurContainer(world, halfW + 1, height);
  LfHandle system = CreateParticleSystem(world, kRadius, 0.6f, 1, 0);
  std::vector<float> block = {4, -halfW, 0.5f, halfW, 0.5f, halfW, 0.5f + kRows * kStride, -halfW, 0.5f + kRows * kStride};
  CreateParticleGroup(system, 0, 0, 0, 1, 0, 0, 0, GetPolygonShapeDef(block.data()), 50, 100, 200, 255, kStride, 0, 0);
  const int count = GetNumberOfParticles(system);
  const int iterations = GetParticleIterations(9.81f, kRadius, kDt);

  b2World peer(b2Vec2(0, -9.81f));
  peer.SetAllowSleeping(false);
  PeerContainer(peer, halfW + 1, height);
  std::vector<b2Body*> circles;
  b2CircleShape circle;
  circle.m_radius = kRadius;
  // The same lattice the group fills: cell corners at multiples of the stride inside the block.
  const float* d = GetParticlesDetails(system, 1, 0, 0, 0, 0, 0);
  for (int i = 0; i < count; ++i) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(d[1 + 2 * i], d[2 + 2 * i]);
    b2Body* b = peer.CreateBody(&def);
    b->CreateFixture(&circle, 1);
    circles.push_back(b);
  }
  std::vector<float> ours(static_cast<std::size_t>(6 * count)), theirs(static_cast<std::size_t>(2 * count));
  std::vector<double> ourTimes, peerTimes;
  for (int s = 0; s < kSteps; ++s) {
    auto t0 = Clock::now();
    StepWithParticleIterations(world, kDt, 6, 2, iterations);
    const float* b = GetParticlesDetails(system, 1, 1, 0, 0, 0, 0);
    std::copy(b + 1, b + 1 + 6 * count, ours.begin());
    auto t1 = Clock::now();
    peer.Step(kDt, 6, 2);
    for (int i = 0; i < count; ++i) {
      const b2Vec2& p = circles[static_cast<std::size_t>(i)]->GetPosition();
      theirs[2 * i] = p.x;
      theirs[2 * i + 1] = p.y;
    }
    auto t2 = Clock::now();
    ourTimes.push_back(Seconds(t0, t1));
    peerTimes.push_back(Seconds(t1, t2));
    g_sink = g_sink + ours[0] + theirs[0];
  }
  const float* after = GetParticlesDetails(system, 1, 0, 0, 0, 0, 0);
  int kept = static_cast<int>(after[0]);
  double our = Median(ourTimes), their = Median(peerTimes);
  std::printf("particles: %d particles, %d iterations; ours %.3f ms, Box2D %.3f ms per step (median of %d); %d left\n",
              count, iterations, our * 1e3, their * 1e3, kSteps, kept);
  End(world);
  return their / our;
}

struct PeerRecorder : b2ContactListener {
  std::vector<float> records;
  void BeginContact(b2Contact* c) override {
    b2WorldManifold wm;
    c->GetWorldManifold(&wm);
    int n = c->GetManifold()->pointCount;
    b2Vec2 p1 = n > 0 ? wm.points[0] : b2Vec2(0, 0), p2 = n > 1 ? wm.points[1] : b2Vec2(0, 0);
    const float r[11] = {static_cast<float>(c->GetFixtureA()->GetBody()->GetUserData().pointer),
                         static_cast<float>(c->GetFixtureB()->GetBody()->GetUserData().pointer),
                         0, 0, p1.x, p1.y, p2.x, p2.y, wm.normal.x, wm.normal.y, c->IsTouching() ? 1.0f : 0.0f};
    records.insert(records.end(), r, r + 11);
  }
};

double RigidVsBox2D() {
  constexpr int kBodies = 1000;
  const float halfW = 10, height = 60;
  LfHandle world = CreateWorld(0, -9.81f);
  OurContainer(world, halfW, height);
  LfHandle recorder = SetContactListener(world);
  b2World peer(b2Vec2(0, -9.81f));
  PeerContainer(peer, halfW, height);
  PeerRecorder peerRecorder;
  peer.SetContactListener(&peerRecorder);
  std::vector<LfHandle> handles;
  std::vector<b2Body*> peers;
  std::vector<float> square = {4, -0.2f, -0.2f, 0.2f, -0.2f, 0.2f, 0.2f, -0.2f, 0.2f};
  for (int i = 0; i < kBodies; ++i) {
    float x = -halfW + 0.5f + 0.6f * static_cast<float>(i % 32), y = 1 + 0.6f * static_cast<float>(i / 32);
    bool round = i % 2;
    LfHandle b = CreateBody(world, 1, x, y, 0, 0, 0, 1, 0, 0, 1, i + 1);
    if (round) AddFixture(b, 1, GetCircleShapeDef(0.2f, 0, 0), 1, 0.3f, 0.1f, 0, 0);
    else AddFixture(b, 0, GetPolygonShapeDef(square.data()), 1, 0.3f, 0.1f, 0, 0);
    handles.push_back(b);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(x, y);
    def.userData.pointer = static_cast<std::uintptr_t>(i + 1);
    b2Body* p = peer.CreateBody(&def);
    b2FixtureDef f;
    b2CircleShape c;
    c.m_radius = 0.2f;
    b2PolygonShape s;
    s.SetAsBox(0.2f, 0.2f);
    f.shape = round ? static_cast<b2Shape*>(&c) : &s;
    f.density = 1;
    f.friction = 0.3f;
    f.restitution = 0.1f;
    p->CreateFixture(&f);
    peers.push_back(p);
  }
  std::vector<float> ourPoses(3 * kBodies), peerPoses(3 * kBodies), ourRecords, peerRecords;
  std::vector<double> ourTimes, peerTimes;
  for (int s = 0; s < kSteps; ++s) {
    auto t0 = Clock::now();
    StepWithParticleIterations(world, kDt, 6, 2, 1);
    const float* c = UpdateContactListener(recorder);
    ourRecords.assign(c, c + 3 + 11 * static_cast<int>(c[0]));
    const float* info = GetAllBodyInfo(handles.data(), kBodies);
    std::copy(info, info + 3 * kBodies, ourPoses.begin());
    auto t1 = Clock::now();
    peerRecorder.records.clear();
    peer.Step(kDt, 6, 2);
    peerRecords.assign(peerRecorder.records.begin(), peerRecorder.records.end());
    for (int i = 0; i < kBodies; ++i) {
      const b2Body* p = peers[static_cast<std::size_t>(i)];
      peerPoses[3 * i] = p->GetPosition().x;
      peerPoses[3 * i + 1] = p->GetPosition().y;
      peerPoses[3 * i + 2] = p->GetAngle();
    }
    auto t2 = Clock::now();
    ourTimes.push_back(Seconds(t0, t1));
    peerTimes.push_back(Seconds(t1, t2));
    g_sink = g_sink + ourPoses[1] + peerPoses[1] + static_cast<float>(ourRecords.size() + peerRecords.size());
  }
  double our = Median(ourTimes), their = Median(peerTimes);
  std::printf("rigid: %d bodies; ours %.3f ms, Box2D %.3f ms per step (median of %d)\n", kBodies, our * 1e3,
              their * 1e3, kSteps);
  End(world);
  return our / their;
}

}  // namespace

int main() {
  double rigid = RigidVsBox2D();
  double particles = ParticlesVsBox2D();
  std::printf("RATIO particles_vs_box2d %.3f\n", particles);
  std::printf("RATIO rigid_vs_box2d %.3f\n", rigid);
  return 0;
}
