/*
 * Creates one native particle system and copies its state into pooled AQParticle records for
 * scripts and drawers. Initialise must run first: it makes the system, then the groups assigned to
 * it, then prepares the drawers. After that each fixed step runs UpdateData, which recycles the
 * old records and has Decode unpack the module's float buffer, and passes the new records to the
 * drawers. The queries read the same native system, and the list from GetParticlesInShape has the
 * layout that GetSelectedPartDetails expects.
 */
#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticleSystem.h"

#include <cmath>
#include <string>

#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIParticleSystems.h"
#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIParticles.h"
#include "GameEngine/Modules/External/Aqualoom2D/ParticleDrawingScripts/AQDrawParticleSystem.h"
#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticleGroup.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Log/Debug.h"
#include "Platform/Reflection/Reflect.h"

namespace {
constexpr float kDegToRad = 0.017453292f;
// The module sends counts as floats. Negative, NaN and infinite values become 0, so they can't
// turn into a huge length, and a fraction is cut off.
std::size_t Count(float v) { return std::isfinite(v) && v > 0 ? static_cast<std::size_t>(v) : 0; }
}  // namespace

void AQParticleSystem::Initialise(LfHandle world, bool debug, int index) {
  Index = index;
  PartSysPtr = AQAPIParticleSystems::CreateParticleSystem(world, ParticleRadius, Damping, GravityScale, index);
  AQAPIParticleSystems::SetDestructionByAge(PartSysPtr, DestroyByAgeAllowed);
  // A limit of 0 or less makes no call and leaves the module's own setting in place.
  if (ParticleAmountLimit > 0) AQAPIParticleSystems::SetMaxParticleCount(PartSysPtr, ParticleAmountLimit);
  AQAPIParticleSystems::SetParticleSystemIndex(PartSysPtr, Index);
  if (debug) Engine::Debug::Log("Particle System Created at: 0x" + std::to_string(PartSysPtr));
  // Groups need the native system, so this comes after its creation. Those with SpawnOnPlay off
  // are left for a later Initialise call of their own.
  for (AQParticleGroup* g : Engine::Object::FindObjectsOfType<AQParticleGroup>())
    if (g->ParticleSystemImIn == Index && g->SpawnOnPlay) g->Initialise(*this);
  if (debug)
    Engine::Debug::Log(std::to_string(AQAPIParticleSystems::GetNumberOfParticles(PartSysPtr)) + " Particles created");
  // Emptied first so that a second Initialise does not list a drawer twice.
  Drawers.clear();
  for (AQDrawParticleSystem* d : GetComponentsInChildren<AQDrawParticleSystem>()) {
    Drawers.emplace_back(d);
    d->Initialise(*this);
  }
}

// The buffer holds the count, then one whole block for each requested field, in the order of s.
// Two particles with positions and weights give 1 + 2 * (2 + 1) = 7 floats: 2, x0, y0, x1, y1, w0,
// w1. A field that was not requested is not written, so the record keeps whatever it held when it
// came from the pool.
void AQParticleSystem::Decode(const float* b, const bool s[6], std::vector<Record>& out, std::size_t slots) {
  std::size_t n = Count(b[0]);
  std::size_t len = 1 + n * (2 * s[0] + 4 * s[1] + s[2] + s[3] + 2 * s[4] + s[5]);
  std::vector<float> v(b, b + len);  // copied at once: the module reuses its buffer
  // The output has the larger of the two sizes, but records are made for the smaller: with 3 slots
  // and 2 particles the third entry stays null, and with 1 slot and 2 particles the second does.
  out.assign(std::max(slots, n), nullptr);
  if (slots < n) n = slots;
  for (std::size_t i = 0; i < n; ++i) out[i] = AQParticlePool.Get();
  const float* p = v.data() + 1;
  // The blocks are as long as the module's count, not the reduced n, so the pointer has to advance
  // by this total to reach the next field.
  std::size_t total = Count(b[0]);
  if (s[0]) {
    for (std::size_t i = 0; i < n; ++i) out[i]->Position = {p[2 * i], p[2 * i + 1], 0};
    p += 2 * total;
  }
  if (s[1]) {
    // Channels arrive as 0 to 255 and are scaled to 0 to 1, the reverse of what a group does when
    // it sends its colour.
    for (std::size_t i = 0; i < n; ++i)
      out[i]->_Color = {p[4 * i] / 255, p[4 * i + 1] / 255, p[4 * i + 2] / 255, p[4 * i + 3] / 255};
    p += 4 * total;
  }
  if (s[2]) {
    for (std::size_t i = 0; i < n; ++i) out[i]->LifeTime = p[i];
    p += total;
  }
  if (s[3]) {
    for (std::size_t i = 0; i < n; ++i) out[i]->Weight = p[i];
    p += total;
  }
  if (s[4]) {
    for (std::size_t i = 0; i < n; ++i) out[i]->Velocity = {p[2 * i], p[2 * i + 1], 0};
    p += 2 * total;
  }
  // Converting NaN or infinity to int is undefined in C++, so those become 0.
  if (s[5])
    for (std::size_t i = 0; i < n; ++i) out[i]->UserData = std::isfinite(p[i]) ? static_cast<int>(p[i]) : 0;
}

void AQParticleSystem::UpdateData() {
  // Last step's records go back only now, so what a reader took from them stays valid for a step.
  for (Record& r : Particles) AQParticlePool.Set(std::move(r));
  Particles.clear();
  const bool s[6] = {GetPositions, GetColors, GetLifeTimes, GetWeights, GetVelocities, GetUserData};
  const float* b = AQAPIParticles::GetParticlesDetails(PartSysPtr, s[0], s[1], s[2], s[3], s[4], s[5]);
  // The slot count is the buffer's own count, so Particles has no null entries here.
  Decode(b, s, Particles, Count(b[0]));
}

void AQParticleSystem::FixedUpdate() {
  if (!PartSysPtr) return;
  UpdateData();
  std::vector<AQDrawParticleSystem*> drawers;
  // Drawers destroyed since Initialise give null and are left out, so the choice below depends on
  // the living ones.
  for (auto& h : Drawers)
    if (AQDrawParticleSystem* d = h.Get()) drawers.push_back(d);
  // With two or more drawers, each gets just the particles that carry its user data. A single
  // drawer gets all of them whatever its own setting, so when one of two drawers is destroyed the
  // other begins to draw everything.
  if (drawers.size() >= 2) {
    for (AQDrawParticleSystem* d : drawers) d->UpdateParticles(Particles, true);
  } else if (drawers.size() == 1) {
    drawers[0]->UpdateParticles(Particles);
  }
}

// The result starts with the count, followed by that many indices: 3, 4, 7, 9 means particles 4, 7
// and 9. The shape is placed at the transform's position and turned by its z angle, converted from
// degrees to radians. The shape is not released here, so it stays with the caller.
std::vector<int> AQParticleSystem::GetParticlesInShape(LfHandle shape, const Engine::Transform& t) const {
  Engine::Vector3 p = t.position();
  const int* b = AQAPIParticles::GetParticlesInShape(PartSysPtr, shape, p.x, p.y, t.eulerAngles().z * kDegToRad);
  int n = b[0] > 0 ? b[0] : 0;
  return std::vector<int>(b, b + 1 + n);
}

std::vector<AQSystemFixPartContact> AQParticleSystem::GetBodyContacts() const {
  const float* b = AQAPIParticleSystems::GetParticleSystemBodyContacts(PartSysPtr);
  std::size_t n = Count(b[0]);
  std::vector<float> v(b + 1, b + 1 + 7 * n);
  std::vector<AQSystemFixPartContact> out;
  // Each contact is a row of 7 floats. The struct takes them in another order: values 2 and 3 go
  // in ahead of 0 and 1, then the normal from 4 and 5 and the weight from 6.
  for (std::size_t i = 0; i < n; ++i) {
    const float* r = v.data() + 7 * i;
    out.push_back({static_cast<int>(r[2]), static_cast<int>(r[3]), static_cast<int>(r[0]), static_cast<int>(r[1]),
                   {r[4], r[5], 0}, r[6]});
  }
  return out;
}

std::vector<AQSystemPartPartContact> AQParticleSystem::GetParticleContacts() const {
  const int* b = AQAPIParticleSystems::GetParticleSystemContacts(PartSysPtr);
  int n = b[0] > 0 ? b[0] : 0;
  std::vector<AQSystemPartPartContact> out;
  // Four ints for each contact follow the count, so contact 0 starts at b[1] and contact 1 at
  // b[5].
  for (int i = 0; i < n; ++i) out.push_back({b[1 + 4 * i], b[2 + 4 * i], b[3 + 4 * i], b[4 + 4 * i]});
  return out;
}

std::vector<AQParticleSystem::Record> AQParticleSystem::GetSelectedPartDetails(const std::vector<int>& indices,
                                                                              bool position, bool color, bool age,
                                                                              bool weight, bool velocity, bool userdata) {
  // The first element is the count and at least that many indices must follow. 2, 5, 9 passes
  // because 2 + 1 is not above 3; 3, 5, 9 is refused because 3 + 1 is. A count of 0 is accepted
  // and gives an empty result.
  if (indices.empty() || indices[0] < 0 || static_cast<std::size_t>(indices[0]) + 1 > indices.size()) {
    Engine::Debug::LogError("GetSelectedPartDetails: the index array's count is negative or runs past its end");
    return {};
  }
  const bool s[6] = {position, color, age, weight, velocity, userdata};
  const float* b = AQAPIParticles::GetSelectedParticlesDetails(PartSysPtr, indices, s[0], s[1], s[2], s[3], s[4], s[5]);
  std::vector<Record> out;
  Decode(b, s, out, static_cast<std::size_t>(indices[0]));
  // Trims the surplus when the module reports more particles than were asked for. With fewer, the
  // list already has the requested length and ends in null entries, which callers must check for.
  out.resize(static_cast<std::size_t>(indices[0]));
  return out;
}

LUMEKO_REFLECT(AQParticle) {
  r.Name("AQParticle").Constructor<>();
  r.Field("Position", &AQParticle::Position);
  r.Field("_Color", &AQParticle::_Color);
  r.Field("LifeTime", &AQParticle::LifeTime);
  r.Field("Weight", &AQParticle::Weight);
  r.Field("Velocity", &AQParticle::Velocity);
  r.Field("UserData", &AQParticle::UserData);
  r.Property("go", [](const AQParticle& p) { return p.go.Get(); },
             [](AQParticle& p, Engine::GameObject* g) { p.go = g; });
}

LUMEKO_REFLECT(AQSystemFixPartContact) {
  r.Name("AQSystemFixPartContact").Kind(Engine::Reflection::TypeKind::Value).Constructor<>();
  r.Field("BodyIndex", &AQSystemFixPartContact::BodyIndex);
  r.Field("FixtureIndex", &AQSystemFixPartContact::FixtureIndex);
  r.Field("ParticleIndex", &AQSystemFixPartContact::ParticleIndex);
  r.Field("ParticleUserData", &AQSystemFixPartContact::ParticleUserData);
  r.Field("Normal", &AQSystemFixPartContact::Normal);
  r.Field("Weight", &AQSystemFixPartContact::Weight);
}

LUMEKO_REFLECT(AQSystemPartPartContact) {
  r.Name("AQSystemPartPartContact").Kind(Engine::Reflection::TypeKind::Value).Constructor<>();
  r.Field("ParticleAIndex", &AQSystemPartPartContact::ParticleAIndex);
  r.Field("ParticleBIndex", &AQSystemPartPartContact::ParticleBIndex);
  r.Field("ParticleAUserData", &AQSystemPartPartContact::ParticleAUserData);
  r.Field("ParticleBUserData", &AQSystemPartPartContact::ParticleBUserData);
}

LUMEKO_REFLECT(AQParticleSystem) {
  r.Name("AQParticleSystem").Base<Engine::ScriptBehaviour>();
  r.Field("Index", &AQParticleSystem::Index);
  r.Field("ParticleRadius", &AQParticleSystem::ParticleRadius);
  r.Field("Damping", &AQParticleSystem::Damping);
  r.Field("GravityScale", &AQParticleSystem::GravityScale);
  r.Field("DestroyByAgeAllowed", &AQParticleSystem::DestroyByAgeAllowed);
  r.Property("Drawers", [](const AQParticleSystem& s) {
    std::vector<AQDrawParticleSystem*> out;
    // A destroyed drawer appears as null, so the list keeps the length and order of Drawers.
    for (auto& h : s.Drawers) out.push_back(h.Get());
    return out;
  });
  r.Field("ParticleAmountLimit", &AQParticleSystem::ParticleAmountLimit);
  r.Field("GetPositions", &AQParticleSystem::GetPositions);
  r.Field("GetColors", &AQParticleSystem::GetColors);
  r.Field("GetLifeTimes", &AQParticleSystem::GetLifeTimes);
  r.Field("GetWeights", &AQParticleSystem::GetWeights);
  r.Field("GetVelocities", &AQParticleSystem::GetVelocities);
  r.Field("GetUserData", &AQParticleSystem::GetUserData);
  r.Field("SurfaceTensionNormalStrenght", &AQParticleSystem::SurfaceTensionNormalStrenght);
  r.Field("SurfaceTensionPressureStrenght", &AQParticleSystem::SurfaceTensionPressureStrenght);
  r.Field("ViscousStrenght", &AQParticleSystem::ViscousStrenght);
  r.Field("Particles", &AQParticleSystem::Particles);
  r.Field("PartSysPtr", &AQParticleSystem::PartSysPtr);
  r.Method("Initialise", &AQParticleSystem::Initialise);
  r.Method("GetPtr", &AQParticleSystem::GetPtr);
  r.Method("UpdateData", &AQParticleSystem::UpdateData);
  r.Method("GetParticlesInShape", [](const AQParticleSystem& s, LfHandle shape, Engine::Transform* t) {
    // Without a transform the answer is a lone count of 0, the same layout as a search that found
    // nothing, so GetSelectedPartDetails accepts it.
    return t ? s.GetParticlesInShape(shape, *t) : std::vector<int>{0};
  });
  r.Method("GetBodyContacts", &AQParticleSystem::GetBodyContacts);
  r.Method("GetParticleContacts", &AQParticleSystem::GetParticleContacts);
  r.Method("GetSelectedPartDetails", &AQParticleSystem::GetSelectedPartDetails);
}
