// Inside liquidfundll: our particle solver. Particles of one radius live in a system of a world; each
// step runs `iterations` substeps before the rigid step: contacts within one diameter (a sorted grid)
// with particles and fixtures, then forces by flag (pressure, damping, viscosity, surface tension,
// springs, elastic triads, powder, repulsion, colour mixing, static pressure, solid and rigid groups),
// barriers, walls, collision with fixtures (two-way, on dynamic bodies), and the move.
//
// Invariants:
//  - Indices are 0..count-1; removing zombies compacts them at the start of a step, never inside one,
//    so indices a caller read stay valid until the next step.
//  - Every particle has a mass of density 1 times stride² (stride 0.75 diameter); walls have none to
//    move (infinite mass).
//  - Weight = the sum over a particle's contacts (particles and fixtures) of 1 - distance/diameter.
//  - A group's handle and the handles of groups merged into it name the same record; every one of them
//    dies with it.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "Platform/NativePhysics/LiquidFunApi.h"

namespace Engine::NativePhysics {

struct World;
class Recorder;
struct Shape;
class ParticleSystem;

enum ParticleFlag : std::uint32_t {
  kZombie = 2, kWall = 4, kSpring = 8, kElastic = 16, kViscous = 32, kPowder = 64, kTensile = 128,
  kColorMixing = 256, kBarrier = 1024, kStaticPressure = 2048, kReactive = 4096, kRepulsive = 8192,
  kFixtureContactListener = 16384, kParticleContactListener = 32768,
};
enum GroupFlag : std::uint32_t { kSolidGroup = 1, kRigidGroup = 2 };

struct ParticleGroup {
  std::vector<LfHandle> handles;  // its own first, then those of groups merged into it
  ParticleSystem* system = nullptr;
  std::uint32_t flags = 0;
  float strength = 1;
  int count = 0;            // live members, kept by the system
  // Rigid groups: the pose their members' rest positions (rigidLocal) are placed by.
  b2Vec2 centre{0, 0};
  float angle = 0;
  float position[2] = {0, 0};  // result buffers
  float velocity[2] = {0, 0};
};

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

class ParticleSystem {
 public:
  ParticleSystem(World& world, float radius, float damping, float gravityScale, int index);
  ~ParticleSystem();

  LfHandle handle = 0;
  World& world;
  int index;
  bool destroyByAge = true;
  int maxCount = 0;  // 0: no limit

  int Count() const { return static_cast<int>(pos_.size()); }
  float Radius() const { return radius_; }
  // -1 when refused (a full system that may not drop its oldest).
  int CreateParticle(std::uint32_t flags, b2Vec2 p, b2Vec2 v, Rgba color, float lifetime, std::int32_t userData,
                     ParticleGroup* group);
  ParticleGroup* CreateGroup(std::uint32_t particleFlags, std::uint32_t groupFlags, float angle, float strength,
                             float angularVelocity, b2Vec2 velocity, const Shape& shape, Rgba color, float stride,
                             float lifetime, std::int32_t userData);
  void JoinGroups(ParticleGroup* a, ParticleGroup* b);
  void DestroyGroupParticles(ParticleGroup* g);
  void GroupStatistics(ParticleGroup* g);

  // The step: `iterations` substeps of dt / iterations.
  void Solve(float dt, int iterations, Recorder* recorder);

  bool Inside(const Shape& shape, const b2Transform& xf, int i) const;
  int DestroyInShape(const Shape& shape, const b2Transform& xf);
  void ApplyForce(int i, b2Vec2 f);
  // Ray hits on particles as circles: (index, point, normal, fraction), by mode.
  struct RayHit {
    int index;
    b2Vec2 point, normal;
    float fraction;
  };
  void RayCast(b2Vec2 p1, b2Vec2 p2, int mode, std::vector<RayHit>& out) const;

  // Buffers of the exports, kept until their next call.
  std::vector<float> details, selected, bodyContacts;
  std::vector<std::int32_t> inShape, pairs;

  // Read access for the exports.
  const std::vector<b2Vec2>& Positions() const { return pos_; }
  const std::vector<b2Vec2>& Velocities() const { return vel_; }
  const std::vector<Rgba>& Colors() const { return color_; }
  const std::vector<float>& Weights() const { return weight_; }
  const std::vector<std::int32_t>& UserData() const { return user_; }
  float RemainingLifetime(int i) const;
  struct Contact {
    int a, b;
    float w;
    b2Vec2 n;  // from a to b
  };
  struct BodyContact {
    int a;
    b2Fixture* fixture;
    float w;
    b2Vec2 n;  // from the fixture towards the particle
  };
  const std::vector<Contact>& Contacts() const { return contacts_; }
  const std::vector<BodyContact>& FixtureContacts() const { return bodyContacts_; }
  std::vector<ParticleGroup*> Groups() const;

 private:
  struct Pair {
    int a, b;  // particle indices, remapped when zombies go
    float rest;
  };
  struct Triad {
    int a, b, c;
    b2Vec2 pa, pb, pc;  // rest shape, relative to its centre
  };
  struct Proxy {
    std::uint64_t key;
    int index;
    bool operator<(const Proxy& o) const { return key < o.key; }
  };

  void RemoveZombies();
  void Age(float dt);
  void BuildProxies();
  void FindContacts();
  void FindFixtureContacts(std::vector<b2Fixture*>& fixtures);
  void ComputeWeights();
  void Substep(float h, const std::vector<b2Fixture*>& fixtures, bool first, float dt);
  void SolveCollisions(float h, const std::vector<b2Fixture*>& fixtures);
  void SolveBarriers(float h);
  void SolveRigid(float h);
  void SolveSolid(float unit);
  // Sets a rigid group's pose to its members' centre (angle 0) and their rest positions from there.
  void PlaceRigid(ParticleGroup* g);
  void SolveSprings(float h);
  void SolveElastic(float h);
  void SolveStaticPressure();
  void MakeBonds(const std::vector<int>& members, const std::vector<int>* otherSide);
  void Report(Recorder& recorder);
  template <class F>
  void ForProxiesIn(const b2AABB& box, F&& visit) const;
  float InvMass(int i) const { return (flags_[i] & kWall) ? 0.0f : 1.0f; }

  float radius_, diameter_, invDiameter_, damping_, gravityScale_;
  float stride_, mass_, invMass_;
  std::uint32_t nextId_ = 1;
  // Particles, by index.
  std::vector<b2Vec2> pos_, vel_, force_;
  std::vector<std::uint32_t> flags_, id_;
  std::vector<Rgba> color_;
  std::vector<float> lifetime_, age_, weight_, staticPressure_, accum_;
  std::vector<b2Vec2> accumVec_;
  std::vector<b2Vec2> rigidLocal_;  // a rigid group member's rest position relative to its group's pose
  std::vector<std::int32_t> user_;
  std::vector<ParticleGroup*> group_;
  std::uint32_t allFlags_ = 0;
  std::vector<std::unique_ptr<ParticleGroup>> groups_;
  std::vector<Pair> bondPairs_;
  std::vector<Triad> triads_;
  std::set<std::pair<std::uint32_t, std::uint32_t>> bonded_;  // particle ids already paired
  std::vector<Proxy> proxies_;
  std::vector<Contact> contacts_;
  std::vector<BodyContact> bodyContacts_;
  // Contacts seen in the previous step, for the recorder's "begun" test.
  std::set<std::pair<std::uint32_t, const b2Fixture*>> lastFixtureContacts_;
  std::set<std::pair<std::uint32_t, std::uint32_t>> lastPairs_;
};

}  // namespace Engine::NativePhysics
