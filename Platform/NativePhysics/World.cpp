// Worlds, the step, the contact recorder and ray casts.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/NativePhysics/Module.h"
#include "Platform/NativePhysics/ParticleSystem.h"

namespace Engine::NativePhysics {

namespace {

// Worlds created and not yet ended; End empties the shared shape table when this drops to 0.
int g_liveWorlds = 0;

// Drops only the handles. The wrappers and the Box2D body stay, so this has to run while
// b.fixtures can still be read.
void ForgetBody(Body& b) {
  for (auto& f : b.fixtures) Handles().Remove(f->handle);
  Handles().Remove(b.handle);
}

}  // namespace

World::~World() = default;

// Appends one record of 11 floats per contact. Contacts with an unknown fixture are skipped whole,
// so ff stays a multiple of 11, which UpdateContactListener relies on when it divides.
void Recorder::BeginContact(b2Contact* contact) {
  const Fixture* fa = FixtureOf(contact->GetFixtureA());
  const Fixture* fb = FixtureOf(contact->GetFixtureB());
  if (!fa || !fb) return;
  b2WorldManifold wm;
  contact->GetWorldManifold(&wm);
  // Box2D fills only the first pointCount world points, so the others are written as (0, 0) rather
  // than read.
  int points = contact->GetManifold()->pointCount;
  b2Vec2 p1 = points > 0 ? wm.points[0] : b2Vec2(0, 0);
  b2Vec2 p2 = points > 1 ? wm.points[1] : b2Vec2(0, 0);
  const float rec[11] = {static_cast<float>(fa->body->userData),
                         static_cast<float>(fb->body->userData),
                         static_cast<float>(fa->userData),
                         static_cast<float>(fb->userData),
                         p1.x, p1.y, p2.x, p2.y, wm.normal.x, wm.normal.y,
                         contact->IsTouching() ? 1.0f : 0.0f};
  ff.insert(ff.end(), rec, rec + 11);
}

// Box2D calls this for joints it destroys along with a body and frees them itself, so only the
// wrapper's links are dropped here; calling DestroyJoint would free the joint twice.
void Goodbyes::SayGoodbye(b2Joint* joint) {
  if (Joint* j = JointOf(joint)) ForgetJoint(*world, j);
}

// Unlinks j in both directions: from the gear lists of the joints it couples, and from the partner
// slots of the gears that couple it. Callers must read what they need from j beforehand, as
// DestroyJoint does with the raw pointer.
void ForgetJoint(World& w, Joint* j) {
  for (Joint* p : j->partners)
    if (p) std::erase(p->gears, j);
  for (Joint* g : j->gears) {
    if (g->partners[0] == j) g->partners[0] = nullptr;
    if (g->partners[1] == j) g->partners[1] = nullptr;
  }
  Handles().Remove(j->handle);
  w.joints.erase(j->handle);
}

void DestroyJoint(World& w, Joint* j) {
  // Gears first: Box2D's gear joint keeps pointers into the joints it couples and their bodies.
  std::vector<Joint*> gears = j->gears;
  // The loop runs over a copy because each nested call ends in ForgetJoint, which erases that gear
  // from j->gears.
  for (Joint* g : gears) DestroyJoint(w, g);
  b2Joint* raw = j->joint;
  ForgetJoint(w, j);
  // Box2D announces no goodbye for a joint destroyed directly, hence the explicit ForgetJoint
  // above.
  w.world->DestroyJoint(raw);
}

// Deletes a body the way DeleteBody does: the gear joints of its joints, then the body with its
// fixtures and joints.
void DestroyBody(World& w, Body* b) {
  // By handle: one gear may couple two joints of this body, and goes with the first.
  std::vector<LfHandle> gears;
  // Collecting finishes before anything is destroyed, since destroying a joint unlinks edges from
  // the list walked here.
  for (b2JointEdge* e = b->body->GetJointList(); e; e = e->next)
    if (Joint* j = JointOf(e->joint))
      for (Joint* g : j->gears) gears.push_back(g->handle);
  // If gear G couples joints A and B of this body, its handle is listed twice; the first pass
  // destroys G and the second Find comes back null.
  for (LfHandle h : gears)
    if (auto* g = static_cast<Joint*>(Handles().Find(h, Kind::Joint))) DestroyJoint(w, g);
  ForgetBody(*b);
  b2Body* raw = b->body;
  LfHandle h = b->handle;
  w.world->DestroyBody(raw);  // says goodbye to its joints
  w.bodies.erase(h);
}

}  // namespace Engine::NativePhysics

using namespace Engine::NativePhysics;

// Returns 0 for non-finite gravity. On success the World is released from its unique_ptr and lives
// until End takes it back through the handle.
LF_EXPORT LfHandle CreateWorld(float gravityX, float gravityY) {
  if (!CheckFinite("CreateWorld", gravityX, gravityY)) return 0;
  auto w = std::make_unique<World>();
  w->world = std::make_unique<b2World>(b2Vec2(gravityX, gravityY));
  w->goodbyes.world = w.get();
  w->world->SetDestructionListener(&w->goodbyes);
  w->handle = Handles().Add(Kind::World, w.get());
  ++g_liveWorlds;
  return w.release()->handle;
}

LF_EXPORT void End(LfHandle world) {
  World* w = Lookup<World>(world, Kind::World, "End");
  if (!w) return;
  // Takes back the ownership CreateWorld released, so the World is freed on return.
  std::unique_ptr<World> owned(w);
  // All handles are removed while the wrappers that store them still exist; the containers are
  // emptied afterwards.
  for (auto& [h, b] : w->bodies) ForgetBody(*b);
  for (auto& [h, j] : w->joints) Handles().Remove(h);
  if (w->recorder) Handles().Remove(w->recorder->handle);
  for (auto& s : w->systems) {
    for (ParticleGroup* g : s->Groups())
      for (LfHandle h : g->handles) Handles().Remove(h);
    Handles().Remove(s->handle);
  }
  w->systems.clear();
  Handles().Remove(w->handle);
  w->joints.clear();
  w->world.reset();  // frees every body, fixture and joint without callbacks
  w->bodies.clear();
  // Shapes are shared by all worlds: with two alive, the first End leaves them usable and the
  // second drops them.
  if (--g_liveWorlds == 0) {
    for (auto& [h, s] : AllShapes()) Handles().Remove(h);
    AllShapes().clear();
  }
}

LF_EXPORT void StepWithParticleIterations(LfHandle world, float timeStep, std::int32_t velocityIterations,
                                          std::int32_t positionIterations, std::int32_t particleIterations) {
  World* w = Lookup<World>(world, Kind::World, "StepWithParticleIterations");
  if (!w || !CheckFinite("StepWithParticleIterations", timeStep)) return;
  if (timeStep < 0) {
    Log(2, "StepWithParticleIterations: negative time step");
    return;
  }
  // Cleared only after the checks, so a rejected step keeps the previous records. Particle
  // contacts from Solve and fixture contacts from Step then gather in the same recorder.
  if (w->recorder) w->recorder->Clear();
  for (auto& s : w->systems) s->Solve(timeStep, particleIterations, w->recorder.get());
  w->world->Step(timeStep, velocityIterations, positionIterations);
}

LF_EXPORT std::int32_t GetParticleIterations(float gravity, float particleRadius, float timeStep) {
  constexpr float kRadiusThreshold = 0.01f;
  constexpr int kMax = 8;
  if (!Finite(gravity, particleRadius, timeStep) || particleRadius <= 0 || gravity < 0) return 1;
  float it = std::ceil(std::sqrt(gravity / (kRadiusThreshold * particleRadius)) * timeStep);
  // Written as a negation so that NaN also ends up as 1, along with zero and negative results.
  if (!(it >= 1)) return 1;
  // The limit is tested before the cast, because converting a float too large for the integer is
  // undefined.
  return it > kMax ? kMax : static_cast<std::int32_t>(it);
}

// Repeated calls return the same handle; the world owns the recorder, and the handle ends with it.
LF_EXPORT LfHandle SetContactListener(LfHandle world) {
  World* w = Lookup<World>(world, Kind::World, "SetContactListener");
  if (!w) return 0;
  if (!w->recorder) {
    w->recorder = std::make_unique<Recorder>();
    w->recorder->world = w;
    w->recorder->handle = Handles().Add(Kind::Recorder, w->recorder.get());
    w->world->SetContactListener(w->recorder.get());
  }
  return w->recorder->handle;
}

// Layout: three record counts, then the records of 11, 6 and 3 floats. Two ff records and one pf
// record give 3 + 22 + 6 = 31 floats. The pointer is into the recorder's buffer, which the next
// call rewrites; the records themselves are not consumed.
LF_EXPORT float* UpdateContactListener(LfHandle recorder) {
  Recorder* r = Lookup<Recorder>(recorder, Kind::Recorder, "UpdateContactListener");
  if (!r) return EmptyFloats(3);
  auto& b = r->buffer;
  b.clear();
  b.push_back(static_cast<float>(r->ff.size() / 11));
  b.push_back(static_cast<float>(r->pf.size() / 6));
  b.push_back(static_cast<float>(r->pp.size() / 3));
  b.insert(b.end(), r->ff.begin(), r->ff.end());
  b.insert(b.end(), r->pf.begin(), r->pf.end());
  b.insert(b.end(), r->pp.begin(), r->pp.end());
  return b.data();
}

namespace {

// Seven floats in output order. Parent and index are the body's and fixture's user data for a
// fixture hit, or the system and particle index for a particle hit.
struct Hit {
  float parent, index, x, y, nx, ny, fraction;
};

// The value returned to Box2D steers the cast: -1 ignores the fixture, 0 stops, 1 goes on at full
// length, and a fraction shortens the ray. Fixtures arrive in no order of distance, so mode 0
// yields some hit, not the nearest.
class FixtureRay : public b2RayCastCallback {
 public:
  explicit FixtureRay(int mode) : mode_(mode) {}
  std::vector<Hit> hits;
  float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
    const Fixture* f = FixtureOf(fixture);
    if (!f) return -1;  // not ours: ignore and go on
    Hit h{static_cast<float>(f->body->userData), static_cast<float>(f->userData), point.x, point.y,
          normal.x, normal.y, fraction};
    // Shortening the ray means later reports are no farther: after 0.7 a hit at 0.3 replaces it,
    // and one at 0.9 is not reported.
    if (mode_ == 2) {
      hits.assign(1, h);
      return fraction;
    }
    hits.push_back(h);
    return mode_ == 0 ? 0.0f : 1.0f;
  }

 private:
  int mode_;
};

}  // namespace

// Returns a fixture count and a particle count, then seven floats per hit, fixtures first; two
// fixtures and one particle take 2 + 21 floats. The buffer belongs to the world and is reused by
// the next cast.
LF_EXPORT float* RaycastWorld(LfHandle world, float x1, float y1, float x2, float y2, std::int32_t mode,
                              LfBool queryParticles) {
  World* w = Lookup<World>(world, Kind::World, "RaycastWorld");
  if (!w) return EmptyFloats(2);
  if (!CheckFinite("RaycastWorld", x1, y1, x2, y2)) return EmptyFloats(2);
  if (mode < 0 || mode > 2) {
    Log(2, "RaycastWorld: unknown mode " + std::to_string(mode));
    return EmptyFloats(2);
  }
  auto& out = w->raycast;
  out.assign(2, 0.0f);
  b2Vec2 p1(x1, y1), p2(x2, y2);
  if ((p2 - p1).LengthSquared() <= 0) return out.data();  // a ray of no length hits nothing
  FixtureRay fixtures(mode);
  w->world->RayCast(&fixtures, p1, p2);
  std::vector<Hit> particles;
  // Mode 0 wants a single hit, so a fixture already found makes the particle search needless.
  if (queryParticles && !(mode == 0 && !fixtures.hits.empty())) {
    for (auto& s : w->systems) {
      std::vector<ParticleSystem::RayHit> hits;
      s->RayCast(p1, p2, mode, hits);
      for (auto& h : hits)
        particles.push_back({static_cast<float>(s->index), static_cast<float>(h.index), h.point.x, h.point.y,
                             h.normal.x, h.normal.y, h.fraction});
      if (mode == 0 && !particles.empty()) break;
    }
    if (mode == 2 && particles.size() > 1) {
      auto best = std::min_element(particles.begin(), particles.end(),
                                   [](const Hit& a, const Hit& b) { return a.fraction < b.fraction; });
      // Copied out first, because assign overwrites the element that best points to.
      Hit keep = *best;
      particles.assign(1, keep);
    }
    if (mode == 0 && particles.size() > 1) particles.erase(particles.begin() + 1, particles.end());
  }
  // Mode 2 keeps one hit overall; on equal fractions the fixture wins.
  if (mode == 2 && !fixtures.hits.empty() && !particles.empty()) {
    if (particles[0].fraction < fixtures.hits[0].fraction) fixtures.hits.clear();
    else particles.clear();
  }
  out[0] = static_cast<float>(fixtures.hits.size());
  out[1] = static_cast<float>(particles.size());
  for (auto* list : {&fixtures.hits, &particles})
    for (const Hit& h : *list) out.insert(out.end(), {h.parent, h.index, h.x, h.y, h.nx, h.ny, h.fraction});
  return out.data();
}
