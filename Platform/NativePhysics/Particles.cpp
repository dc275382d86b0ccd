// The particle exports: systems, particles, groups, queries and their buffers.
#include <algorithm>

#include "Platform/NativePhysics/Module.h"
#include "Platform/NativePhysics/ParticleSystem.h"

namespace Engine::NativePhysics {
namespace {

// Channels are clamped before the narrowing cast, which would otherwise wrap: 256 would become 0.
// Here 300 gives 255 and -5 gives 0.
Rgba Color(std::int32_t r, std::int32_t g, std::int32_t b, std::int32_t a) {
  auto c = [](std::int32_t v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
  return {c(r), c(g), c(b), c(a)};
}

// Reads {n, i0, ...}; false (logged) for a negative count. Indices the system lacks are skipped.
bool ReadIndices(const char* where, const std::int32_t* v, const ParticleSystem& s, std::vector<int>& out) {
  // The null test comes first because v[0] is read straight after it. A count of zero passes and
  // yields an empty list, which is a success.
  if (!v || v[0] < 0) {
    Log(2, std::string(where) + ": no index array, or a negative count");
    return false;
  }
  out.clear();
  // The caller's array must hold v[0] + 1 integers. For a system of 5 particles, {3, 0, 7, 2}
  // gives 0 and 2. Order is kept, and so are duplicates.
  for (std::int32_t k = 0; k < v[0]; ++k)
    if (v[1 + k] >= 0 && v[1 + k] < s.Count()) out.push_back(v[1 + k]);
  return true;
}

// Writes the count, then each chosen section in full for all the particles, so values are grouped
// by section and not by particle. Two particles with positions and weights give {2, x0, y0, x1,
// y1, w0, w1}. Nothing in the buffer tells which sections are present, so the reader must walk it
// with the same switches it passed in.
void Details(const ParticleSystem& s, const std::vector<int>& which, const LfBool sections[6], std::vector<float>& out) {
  out.clear();
  out.push_back(static_cast<float>(which.size()));
  if (sections[0])
    for (int i : which) out.insert(out.end(), {s.Positions()[i].x, s.Positions()[i].y});
  if (sections[1])
    for (int i : which) {
      // Channels keep their 0 to 255 range as floats; they are not scaled to 0 to 1.
      const Rgba& c = s.Colors()[i];
      out.insert(out.end(), {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b),
                             static_cast<float>(c.a)});
    }
  if (sections[2])
    for (int i : which) out.push_back(s.RemainingLifetime(i));
  if (sections[3])
    for (int i : which) out.push_back(s.Weights()[i]);
  if (sections[4])
    for (int i : which) out.insert(out.end(), {s.Velocities()[i].x, s.Velocities()[i].y});
  // The buffer has one element type, so the integer is converted. A float holds every integer
  // exactly only up to 16777216 in magnitude.
  if (sections[5])
    for (int i : which) out.push_back(static_cast<float>(s.UserData()[i]));
}

// The rotation is in radians, as b2Rot expects.
b2Transform Placed(float x, float y, float rotation) { return b2Transform(b2Vec2(x, y), b2Rot(rotation)); }

}  // namespace
}  // namespace Engine::NativePhysics

using namespace Engine::NativePhysics;

LF_EXPORT LfHandle CreateParticleSystem(LfHandle world, float radius, float damping, float gravityScale,
                                        std::int32_t index) {
  World* w = Lookup<World>(world, Kind::World, "CreateParticleSystem");
  if (!w || !CheckFinite("CreateParticleSystem", radius, damping, gravityScale)) return 0;
  // A zero radius would make the diameter zero, and contact weights divide by the diameter. Zero
  // damping is allowed.
  if (!(radius > 0) || damping < 0) {
    Log(2, "CreateParticleSystem: the radius must be positive and the damping not negative");
    return 0;
  }
  // The handle is registered with the raw pointer before ownership moves to the world. Moving a
  // unique_ptr leaves the object at the same address, so the handle keeps naming it. The local
  // pointer is empty after the move, so the result is read back through the world's list.
  auto s = std::make_unique<ParticleSystem>(*w, radius, damping, gravityScale, index);
  s->handle = Handles().Add(Kind::System, s.get());
  w->systems.push_back(std::move(s));
  return w->systems.back()->handle;
}

LF_EXPORT void SetDestructionByAge(LfHandle system, LfBool enable) {
  if (auto* s = Lookup<ParticleSystem>(system, Kind::System, "SetDestructionByAge")) s->destroyByAge = enable != 0;
}

LF_EXPORT void SetMaxParticleCount(LfHandle system, std::int32_t count) {
  // A negative count is stored as 0, so passing -1 lifts the limit.
  if (auto* s = Lookup<ParticleSystem>(system, Kind::System, "SetMaxParticleCount")) s->maxCount = std::max(count, 0);
}

LF_EXPORT void SetParticleSystemIndex(LfHandle system, std::int32_t index) {
  if (auto* s = Lookup<ParticleSystem>(system, Kind::System, "SetParticleSystemIndex")) s->index = index;
}

LF_EXPORT std::int32_t GetNumberOfParticles(LfHandle system) {
  auto* s = Lookup<ParticleSystem>(system, Kind::System, "GetNumberOfParticles");
  return s ? s->Count() : 0;
}

LF_EXPORT float* GetParticlesDetails(LfHandle system, LfBool positions, LfBool colors, LfBool lifetimes, LfBool weights,
                                     LfBool velocities, LfBool userData) {
  auto* s = Lookup<ParticleSystem>(system, Kind::System, "GetParticlesDetails");
  if (!s) return EmptyFloats(1);
  std::vector<int> all(static_cast<std::size_t>(s->Count()));
  for (int i = 0; i < s->Count(); ++i) all[static_cast<std::size_t>(i)] = i;
  // The order here must match the positions Details tests, 0 for positions through 5 for user
  // data.
  const LfBool sections[6] = {positions, colors, lifetimes, weights, velocities, userData};
  Details(*s, all, sections, s->details);
  return s->details.data();
}

LF_EXPORT float* GetSelectedParticlesDetails(LfHandle system, const std::int32_t* indices, LfBool positions,
                                             LfBool colors, LfBool lifetimes, LfBool weights, LfBool velocities,
                                             LfBool userData) {
  auto* s = Lookup<ParticleSystem>(system, Kind::System, "GetSelectedParticlesDetails");
  std::vector<int> which;
  if (!s || !ReadIndices("GetSelectedParticlesDetails", indices, *s, which)) return EmptyFloats(1);
  const LfBool sections[6] = {positions, colors, lifetimes, weights, velocities, userData};
  // This has its own buffer, apart from the one GetParticlesDetails fills, so a caller can hold
  // both results at once. A further call here overwrites the earlier selection and may move it in
  // memory.
  Details(*s, which, sections, s->selected);
  return s->selected.data();
}

// The result has the layout ReadIndices accepts, so it can be passed on to
// GetSelectedParticlesDetails or ApplyForceToSelectedParticles. Do that before the next step,
// which may renumber the particles.
LF_EXPORT std::int32_t* GetParticlesInShape(LfHandle system, LfHandle shape, float x, float y, float rotation) {
  auto* s = Lookup<ParticleSystem>(system, Kind::System, "GetParticlesInShape");
  auto* sh = Lookup<Shape>(shape, Kind::Shape, "GetParticlesInShape");
  if (!s || !sh || !CheckFinite("GetParticlesInShape", x, y, rotation)) return EmptyInts();
  b2Transform xf = Placed(x, y, rotation);
  // Slot 0 is reserved for the count, which is known only after the scan. Three hits make a size
  // of 4, and 3 is written there.
  s->inShape.assign(1, 0);
  for (int i = 0; i < s->Count(); ++i)
    if (s->Inside(*sh, xf, i)) s->inShape.push_back(i);
  s->inShape[0] = static_cast<std::int32_t>(s->inShape.size() - 1);
  return s->inShape.data();
}

LF_EXPORT float* GetParticleSystemBodyContacts(LfHandle system) {
  auto* s = Lookup<ParticleSystem>(system, Kind::System, "GetParticleSystemBodyContacts");
  if (!s) return EmptyFloats(1);
  auto& out = s->bodyContacts;
  out.assign(1, 0.0f);
  for (const auto& c : s->FixtureContacts()) {
    const Fixture* f = FixtureOf(c.fixture);
    // Seven floats per contact: particle index, the user data of particle, body and fixture, the
    // normal, then the weight. The stored normal points from the fixture to the particle; the
    // signs are flipped so the caller gets the direction from particle to fixture.
    out.insert(out.end(), {static_cast<float>(c.a), static_cast<float>(s->UserData()[c.a]),
                           static_cast<float>(f->body->userData), static_cast<float>(f->userData), -c.n.x, -c.n.y,
                           c.w});
  }
  // The divisor must equal the number of values appended per contact. Two contacts make 15 floats,
  // and (15 - 1) / 7 = 2.
  out[0] = static_cast<float>((out.size() - 1) / 7);
  return out.data();
}

LF_EXPORT std::int32_t* GetParticleSystemContacts(LfHandle system) {
  auto* s = Lookup<ParticleSystem>(system, Kind::System, "GetParticleSystemContacts");
  if (!s) return EmptyInts();
  auto& out = s->pairs;
  out.assign(1, 0);
  // Four integers per contact: both indices, then both user data values in the same order. Weight
  // and normal are left out. Three contacts make 13 integers, and (13 - 1) / 4 = 3.
  for (const auto& c : s->Contacts()) out.insert(out.end(), {c.a, c.b, s->UserData()[c.a], s->UserData()[c.b]});
  out[0] = static_cast<std::int32_t>((out.size() - 1) / 4);
  return out.data();
}

LF_EXPORT std::int32_t CreateParticleInSystem(LfHandle system, std::int32_t flags, float x, float y, float velocityX,
                                              float velocityY, std::int32_t r, std::int32_t g, std::int32_t b,
                                              std::int32_t a, float lifetime) {
  auto* s = Lookup<ParticleSystem>(system, Kind::System, "CreateParticleInSystem");
  // Failure is -1 because 0 is a valid particle index.
  if (!s || !CheckFinite("CreateParticleInSystem", x, y, velocityX, velocityY, lifetime)) return -1;
  // Particles made here start with user data 0 and belong to no group.
  int i = s->CreateParticle(static_cast<std::uint32_t>(flags), b2Vec2(x, y), b2Vec2(velocityX, velocityY),
                            Color(r, g, b, a), lifetime, 0, nullptr);
  if (i < 0) Log(1, "CreateParticleInSystem: the system is full");
  return i;
}

LF_EXPORT void ApplyForceToSelectedParticles(LfHandle system, const std::int32_t* indices, float forceX, float forceY) {
  auto* s = Lookup<ParticleSystem>(system, Kind::System, "ApplyForceToSelectedParticles");
  std::vector<int> which;
  // The order matters: ReadIndices dereferences the system, so the null test must short-circuit
  // before it.
  if (!s || !CheckFinite("ApplyForceToSelectedParticles", forceX, forceY) ||
      !ReadIndices("ApplyForceToSelectedParticles", indices, *s, which))
    return;
  // The force is passed whole for each entry, not shared out: 10 over three particles means 10 for
  // each. An index listed twice is passed twice.
  for (int i : which) s->ApplyForce(i, b2Vec2(forceX, forceY));
}

LF_EXPORT std::int32_t DestroyParticlesInShape(LfHandle system, LfHandle shape, float x, float y, float rotation,
                                               LfBool /*callDestructionListener*/) {
  auto* s = Lookup<ParticleSystem>(system, Kind::System, "DestroyParticlesInShape");
  auto* sh = Lookup<Shape>(shape, Kind::Shape, "DestroyParticlesInShape");
  if (!s || !sh || !CheckFinite("DestroyParticlesInShape", x, y, rotation)) return 0;
  return s->DestroyInShape(*sh, Placed(x, y, rotation));
}

LF_EXPORT LfHandle CreateParticleGroup(LfHandle system, std::int32_t particleFlags, std::int32_t groupFlags, float angle,
                                       float strength, float angularVelocity, float velocityX, float velocityY,
                                       LfHandle shape, std::int32_t r, std::int32_t g, std::int32_t b, std::int32_t a,
                                       float stride, float lifetime, std::int32_t userData) {
  auto* s = Lookup<ParticleSystem>(system, Kind::System, "CreateParticleGroup");
  auto* sh = Lookup<Shape>(shape, Kind::Shape, "CreateParticleGroup");
  if (!s || !sh ||
      !CheckFinite("CreateParticleGroup", angle, strength, angularVelocity, velocityX, velocityY, stride, lifetime))
    return 0;
  if (stride < 0) {
    Log(2, "CreateParticleGroup: negative stride");
    return 0;
  }
  // The number of particles grows with the inverse square of the stride, so halving it makes about
  // four times as many. With a radius of 0.1 the limit is 0.005, and 0.004 is refused. Zero skips
  // this test and is handed on to CreateGroup.
  if (stride > 0 && stride < 0.05f * s->Radius()) {
    Log(2, "CreateParticleGroup: a stride far below the particle size would fill without end");
    return 0;
  }
  ParticleGroup* grp = s->CreateGroup(static_cast<std::uint32_t>(particleFlags), static_cast<std::uint32_t>(groupFlags),
                                      angle, strength, angularVelocity, b2Vec2(velocityX, velocityY), *sh,
                                      Color(r, g, b, a), stride, lifetime, userData);
  // The group's own handle must go in first, since the front entry is what is returned and merged
  // handles follow it.
  grp->handles.push_back(Handles().Add(Kind::Group, grp));
  return grp->handles.front();
}

LF_EXPORT void JoinParticleGroups(LfHandle system, LfHandle groupA, LfHandle groupB) {
  auto* s = Lookup<ParticleSystem>(system, Kind::System, "JoinParticleGroups");
  auto* a = Lookup<ParticleGroup>(groupA, Kind::Group, "JoinParticleGroups");
  auto* b = Lookup<ParticleGroup>(groupB, Kind::Group, "JoinParticleGroups");
  if (!s || !a || !b) return;
  // Members and bonds are kept as indices into one system's arrays, so groups of two systems
  // cannot share a record.
  if (a->system != s || b->system != s) {
    Log(2, "JoinParticleGroups: a group is not in that system");
    return;
  }
  s->JoinGroups(a, b);
}

LF_EXPORT void DeleteParticlesInGroup(LfHandle group) {
  // The group knows its system, so no system handle is needed.
  if (auto* g = Lookup<ParticleGroup>(group, Kind::Group, "DeleteParticlesInGroup")) g->system->DestroyGroupParticles(g);
}

LF_EXPORT float* GetParticleGroupPosition(LfHandle group) {
  auto* g = Lookup<ParticleGroup>(group, Kind::Group, "GetParticleGroupPosition");
  if (!g) return EmptyFloats(2);
  // The statistics are refreshed on each call. The returned pointer aims into the group's record,
  // so it holds two floats and is valid only while that group lives.
  g->system->GroupStatistics(g);
  return g->position;
}

LF_EXPORT float* GetParticleGroupVelocity(LfHandle group) {
  auto* g = Lookup<ParticleGroup>(group, Kind::Group, "GetParticleGroupVelocity");
  if (!g) return EmptyFloats(2);
  g->system->GroupStatistics(g);
  // Velocity has a buffer separate from position, so both pointers can be held together.
  return g->velocity;
}
