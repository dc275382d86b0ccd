/*
 * Turns the module's flat float buffer into typed contact records once per Update. The buffer
 * opens with three counts, followed by the fixture pairs, the particle and fixture pairs and the
 * particle pairs, each kind with its own record width. One read pointer walks through all three
 * sections, so their order and widths must match the buffer exactly. Initialise has to come first,
 * as it sets the recorder that Update reads and the manager that finds the bodies.
 */
#include "GameEngine/Modules/External/Aqualoom2D/AQContactListener.h"

#include <cmath>

#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIContacts.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQBody.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQManager.h"
#include "Platform/Core/Object.h"
#include "Platform/Reflection/Reflect.h"

namespace {

// A count from the buffer: whole numbers travel as floats; anything else reads as none.
std::size_t Count(float v) { return std::isfinite(v) && v > 0 ? static_cast<std::size_t>(v) : 0; }
// Converting NaN or infinity to int is undefined in C++, so both become 0; other values lose their
// fraction.
int Int(float v) { return std::isfinite(v) ? static_cast<int>(v) : 0; }

}  // namespace

void AQContactListener::Initialise(LfHandle world) {
  ContactListenerPtr = AQAPIContacts::SetContactListener(world);
  aqmanager = Engine::Object::FindObjectOfType<AQManager>();
}

void AQContactListener::Update() { Decode(AQAPIContacts::UpdateContactListener(ContactListenerPtr)); }

void AQContactListener::Decode(const float* b) {
  // With widths 11, 6 and 3, counts of 2, 1 and 4 make 3 + 22 + 6 + 12 = 43 floats. The sections
  // then start at 3, 25 and 31.
  std::size_t nFF = Count(b[0]), nPF = Count(b[1]), nPP = Count(b[2]);
  // Copied at once: a handler may step or query the module, which reuses its buffer.
  std::vector<float> v(b, b + 3 + ff * nFF + pf * nPF + pp * nPP);
  const float* r = v.data() + 3;

  FixtureFixtureContacts = std::make_shared<std::vector<AQContactFixFix>>(nFF);
  // A second owner keeps this array alive if a handler causes another read that replaces the
  // member.
  auto fixtures = FixtureFixtureContacts;
  for (std::size_t k = 0; k < nFF; ++k, r += ff) {
    AQContactFixFix& c = (*fixtures)[k];
    c.BodyAIndex = Int(r[0]);
    c.BodyBIndex = Int(r[1]);
    c.FixtureAIndex = Int(r[2]);
    c.FixtureBIndex = Int(r[3]);
    c.ManifoldPoint1 = {r[4], r[5], 0};
    c.ManifoldPoint2 = {r[6], r[7], 0};
    c.Normal = {r[8], r[9], 0};
    c.IsTouching = floattoBool(r[10]);
    AQManager* man = aqmanager.Get();
    // Without a manager the records are still decoded, but no handler runs; the loop header still
    // advances r.
    if (!man) continue;
    // Both bodies get this copy, so a handler that alters the shared array cannot change what the
    // second body sees.
    const AQContactFixFix record = c;
    if (AQBody* a = man->BodyAt(record.BodyAIndex)) a->InvokeHandle(record);
    if (AQBody* bb = man->BodyAt(record.BodyBIndex)) bb->InvokeHandle(record);
  }
  auto parts = std::make_shared<std::vector<AQContactPartFix>>(nPF);
  for (std::size_t k = 0; k < nPF; ++k, r += pf)
    (*parts)[k] = AQContactPartFix{Int(r[0]), Int(r[1]), Int(r[2]), Int(r[3]), {r[4], r[5], 0}};
  // Published only once it is full, unlike the fixture array, so no reader meets a partly filled
  // one.
  ParticleFixtureContacts = std::move(parts);
  auto pairs = std::make_shared<std::vector<AQContactPartPart>>(nPP);
  for (std::size_t k = 0; k < nPP; ++k, r += pp) (*pairs)[k] = AQContactPartPart{Int(r[0]), Int(r[1]), Int(r[2])};
  ParticleParticleContacts = std::move(pairs);
}

namespace {
template <class T>
std::vector<T> Copy(const std::shared_ptr<std::vector<T>>& p) {
  // The pointer is null before the first read, which scripts see as an empty list.
  return p ? *p : std::vector<T>{};
}
}  // namespace

LUMEKO_REFLECT(AQContactListener) {
  r.Name("AQContactListener");
  r.Field("ContactListenerPtr", &AQContactListener::ContactListenerPtr);
  r.Property("aqmanager", [](const AQContactListener& l) { return l.aqmanager.Get(); });
  r.Property("FixtureFixtureContacts", [](const AQContactListener& l) { return Copy(l.FixtureFixtureContacts); });
  r.Property("ParticleFixtureContacts", [](const AQContactListener& l) { return Copy(l.ParticleFixtureContacts); });
  r.Property("ParticleParticleContacts", [](const AQContactListener& l) { return Copy(l.ParticleParticleContacts); });
  r.Field("ff", &AQContactListener::ff);
  r.Field("pf", &AQContactListener::pf);
  r.Field("pp", &AQContactListener::pp);
  r.Method("Initialise", &AQContactListener::Initialise);
  r.Method("Update", &AQContactListener::Update);
  r.Method("GetPtr", &AQContactListener::GetPtr);
  r.StaticMethod("floattoBool", &AQContactListener::floattoBool);
}
