// The physics helper behaviours: spawners, accelerators, the particle destroyer, the ray caster, the
// body deleter, the mouse-joint follower and the particle counter.
#include <cmath>
#include <random>
#include <string>

#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIBody.h"
#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIParticles.h"
#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIParticleGroups.h"
#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIRaycast.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQBody.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQBodyAccelerator.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQManager.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQParticleAccelerator.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQParticleDestroyer.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQParticleSpawner.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQPrefabSpawner.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQRayCaster.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQTarget.h"
#include "GameEngine/Modules/External/Aqualoom2D/DataStructs/AQParticleType.h"
#include "GameEngine/Modules/External/Aqualoom2D/DeleteBodyOnContact.h"
#include "GameEngine/Modules/External/Aqualoom2D/Fixtures/AQFixture.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointMouse.h"
#include "GameEngine/Modules/External/Aqualoom2D/MouseJointTarget.h"
#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticleGroup.h"
#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticleSystem.h"
#include "GameEngine/Modules/External/Aqualoom2D/RaycasterPoint.h"
#include "GameEngine/Modules/External/Aqualoom2D/counter.h"
#include "GameEngine/Modules/External/Aqualoom2D/countercolor.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Log/Debug.h"
#include "Platform/Reflection/Reflect.h"

using Engine::Vector3;

namespace {

constexpr float kDegToRad = 0.017453292f;

// Gives null in a scene without a manager, so the callers check before use.
AQManager* FindManager() { return Engine::Object::FindObjectOfType<AQManager>(); }

// Sum of the three channel differences; alpha plays no part. Small errors add up: 0.04 off in each
// channel already makes 0.12.
float Distance(const Engine::Color& c, float r, float g, float b) {
  return std::fabs(c.r - r) + std::fabs(c.g - g) + std::fabs(c.b - b);
}

}  // namespace

// ---- Aimers and spawners ---------------------------------------------------------------------------

Vector3 AQAimer::getdiff() const {
  // The result is not normalised, so its length is the distance: from (1, 2) to (4, 6) it is (3,
  // 4). Spawners use it as velocity or impulse and accelerators as force, which makes a farther
  // target act more strongly.
  Engine::Transform* t = target.Get();
  return t ? t->position() - transform()->position() : Vector3{};
}

void AQSpawner::Start() {
  aqman = FindManager();
  // The subclass hook runs after the manager lookup and before the first spawn, so what it fills
  // in is ready for DoSpawn.
  Start2();
  if (Active) StartCoroutine(kRoutineName, SpawnRoutine());  // the start does not set HasLaunch
}

// Has two modes. A loop ignores launchCounts and runs until it is stopped; otherwise the pending
// launches are used up and the routine ends.
Engine::Routine AQSpawner::SpawnRoutine() {
  if (IsLoop) {
    for (;;) {
      DoSpawn();
      // Four spawns per second wait 0.25 seconds each. A rate of zero or less would divide by zero
      // or give a negative wait, so it becomes a wait so long that in practice only the first
      // spawn happens.
      co_yield Engine::WaitForSeconds{SpawnsPerSecond > 0 ? 1 / SpawnsPerSecond : 1e9f};
    }
  }
  // There is no wait in this loop, so a count of 3 spawns three times in a row in one go. The
  // count is taken down before DoSpawn and read afresh on each pass, so launches added during a
  // spawn are served by the same loop.
  while (launchCounts > 0) {
    --launchCounts;
    DoSpawn();
  }
  // Lets the next StartSpawning start a new routine instead of only adding to the count.
  HasLaunch = false;
}

// While a launch is under way this only raises the count, which the running routine picks up: 2
// left plus 3 gives 5. The returned count is read after the routine is started, so launches it has
// already made are no longer in it.
int AQSpawner::StartSpawning(int counts) {
  launchCounts += counts;
  if (HasLaunch) return launchCounts;
  // Set before the routine starts; set afterwards, it would overwrite the reset of a routine that
  // had already finished.
  HasLaunch = true;
  StartCoroutine(kRoutineName, SpawnRoutine());
  return launchCounts;
}

// Both start paths use the same routine name, so this also ends the routine begun by Start.
// Launches not yet made stay in launchCounts and add to the next StartSpawning.
void AQSpawner::StopSpawning() {
  HasLaunch = false;
  StopCoroutine(std::string(kRoutineName));
}

void AQParticleSpawner::Start2() {
  // A group assigned beforehand wins; the object's own group is only the fallback.
  if (pg.IsNull()) pg = GetComponent<AQParticleGroup>();
}

// Spawns either one particle at this object's position or the whole group, with the way to the
// target as velocity. A missing group or system is logged and the spawn skipped, but the routine
// has already taken that launch off the count.
void AQParticleSpawner::DoSpawn() {
  AQParticleGroup* group = pg.Get();
  if (!group) {
    Engine::Debug::LogError("AQParticleSpawner on '" + name() + "' has no particle group to spawn");
    return;
  }
  AQManager* man = aqman.Get();
  // The group, not the spawner, names the system by index, and it is looked up at each spawn, so a
  // change of index takes effect at the next one.
  AQParticleSystem* system = man ? man->SystemAt(group->ParticleSystemImIn) : nullptr;
  if (!system) {
    Engine::Debug::LogError("AQParticleSpawner on '" + name() + "': no particle system " +
                            std::to_string(group->ParticleSystemImIn));
    return;
  }
  Vector3 v = getdiff();
  if (SpawnOnlyOneParticle) {
    Vector3 p = transform()->position();
    const Engine::Color& c = group->_Color;
    // Colour channels go from 0..1 to 0..255 with the fraction cut off: 0.5 gives 127.5 and so
    // 127. The particle takes its flags, colour and lifetime from the group without the group
    // being initialised.
    AQAPIParticles::CreateParticleInSystem(system->PartSysPtr, group->getPartNum(), p.x, p.y, v.x, v.y,
                                           static_cast<int>(c.r * 255), static_cast<int>(c.g * 255),
                                           static_cast<int>(c.b * 255), static_cast<int>(c.a * 255), group->LifeTime);
    return;
  }
  // Overwrites the group's own velocity and must come before Initialise, which builds the group
  // from its fields.
  group->LinearVelocity = {v.x, v.y};
  group->Initialise(*system);
  if (JoinGroups) {
    // The first group has no predecessor to join, so it only clears the flag.
    if (first) first = false;
    else AQAPIParticleGroups::JoinParticleGroups(system->PartSysPtr, lastgroup, group->ThingPtr);
  }
  lastgroup = group->ThingPtr;
}

void AQPrefabSpawner::DoSpawn() {
  if (!Prefab) {
    Engine::Debug::LogError("AQPrefabSpawner on '" + name() + "' has no prefab");
    return;
  }
  AQManager* man = aqman.Get();
  // One generator per thread, seeded on first use, so copies spawned close together still get
  // different angles.
  static thread_local std::mt19937 rng{std::random_device{}()};
  float angle = std::uniform_real_distribution<float>(0, 360)(rng);
  // The axis points along negative z, so the random angle, from 0 up to but not including 360,
  // turns the copy the opposite way to a positive z angle.
  Engine::GameObject& copy =
      Prefab->Instantiate(transform()->position(), Engine::Quaternion::AngleAxis(angle, {0, 0, -1}), gameObject()->scene());
  AQBody* body = copy.GetComponent<AQBody>();
  if (!body || !man) {
    Engine::Debug::LogError("AQPrefabSpawner on '" + name() + "': the prefab has no body, or the scene no manager");
    return;
  }
  // Must come before the impulse, because ThingPtr is only set here.
  body->Initialise(*man);
  Vector3 v = getdiff(), p = copy.transform()->position();
  // The impulse acts at the position the native body was just created at, not at the spawner's or
  // the target's.
  AQAPIBody::ApplyLinearImpulseToBody(body->ThingPtr, v.x, v.y, p.x, p.y, true);
}

// ---- Accelerators ----------------------------------------------------------------------------------

void AQBodyAccelerator::Start() {
  aqman = FindManager();
  bod = GetComponent<AQBody>();
}

// Asks the module anew on each step which bodies touch this one, so a body is pushed only while
// the contact lasts. The same force goes to each, whatever its own position, because the vector
// runs from this object to the target.
void AQBodyAccelerator::FixedUpdate() {
  AQBody* own = bod.Get();
  AQManager* man = aqman.Get();
  if (!own || !man) return;
  std::vector<int> contacts = own->GetContacts();
  if (contacts.empty() || contacts[0] == 0) return;
  Vector3 v = getdiff();
  // Element 0 is the count, so the indices start at 1. An index the manager no longer knows is
  // skipped.
  for (std::size_t i = 1; i < contacts.size(); ++i)
    if (AQBody* b = man->BodyAt(contacts[i])) AQAPIBody::ApplyForceToCentreOfBody(b->ThingPtr, v.x, v.y);
}

void AQParticleAccelerator::Start() {
  aqman = FindManager();
  AQManager* man = aqman.Get();
  // Only logs. FixedUpdate looks the system up again on each step, so one that is added later will
  // still be used.
  if (!man || !man->SystemAt(ParticleSystemImIn))
    Engine::Debug::LogError("AQParticleAccelerator on '" + name() + "': no particle system " +
                            std::to_string(ParticleSystemImIn));
  AQFixture* f = GetComponent<AQFixture>();
  if (!f) {
    Engine::Debug::LogError("AQParticleAccelerator on '" + name() + "' needs a fixture for its shape");
    return;
  }
  // Fetched once; FixedUpdate does nothing while this handle is 0.
  shape = f->GetShape();
}

void AQParticleAccelerator::FixedUpdate() {
  if (!Active || !shape) return;
  AQManager* man = aqman.Get();
  AQParticleSystem* system = man ? man->SystemAt(ParticleSystemImIn) : nullptr;
  if (!system) return;
  // The shape is placed at this object's current pose, so a moving object carries its area of
  // effect along.
  std::vector<int> indices = system->GetParticlesInShape(shape, *transform());
  if (indices.empty() || indices[0] == 0) return;
  Vector3 v = getdiff();
  // The list goes on unchanged, count first, as the module call expects that layout. Strenght
  // scales the way to the target: (3, 4) with 2 gives a force of (6, 8).
  AQAPIParticles::ApplyForceToSelectedParticles(system->PartSysPtr, indices, v.x * Strenght, v.y * Strenght);
}

// ---- Destroyer -------------------------------------------------------------------------------------

int AQParticleDestroyer::Classify(const AQParticle& p) {
  // The result is 0 for normal, 1 for dirty and 2 for acid, as FixedUpdate counts them. User data
  // decides first, and other nonzero values count as normal; only a particle with user data 0 is
  // judged by colour.
  if (p.UserData == static_cast<int>(AQParticleType::Acid)) return 2;
  if (p.UserData == static_cast<int>(AQParticleType::Dirty)) return 1;
  if (p.UserData != 0) return 0;
  // The limit is on the summed difference: (0.85, 0.63, 0.50) is about 0.04 away and counts as
  // dirty.
  if (Distance(p._Color, 0.8392157f, 0.627451f, 0.5254902f) <= 0.1f) return 1;
  if (Distance(p._Color, 0.23137255f, 0.8784314f, 1.0f) <= 0.1f) return 0;
  // A colour near neither reference counts as acid: white is about 1.01 from the first and 0.89
  // from the second.
  return 2;
}

void AQParticleDestroyer::Start() {
  AQManager* man = FindManager();
  AQParticleSystem* system = man ? man->SystemAt(ParticleSystemImIn) : nullptr;
  // The missing system is only logged here; sys then stays empty and FixedUpdate returns early.
  if (!system)
    Engine::Debug::LogError("AQParticleDestroyer on '" + name() + "': no particle system " +
                            std::to_string(ParticleSystemImIn));
  sys = system;
  AQFixture* f = GetComponent<AQFixture>();
  if (!f) {
    Engine::Debug::LogError("AQParticleDestroyer on '" + name() + "' needs a fixture for its shape");
    return;
  }
  Shape = f->GetShape();
}

// Sorts the particles inside the shape by kind, then destroys them and reports both results. The
// sorting has to come first, because destroyed particles can no longer be queried.
void AQParticleDestroyer::FixedUpdate() {
  AQParticleSystem* system = sys.Get();
  if (!system || !Shape) return;
  // Reset on each step, so the fields describe the latest step and are not running totals.
  normalNum = dirtyNum = acidNum = 0;
  Engine::Transform& t = *transform();
  std::vector<int> indices = system->GetParticlesInShape(Shape, t);
  if (!indices.empty() && indices[0] > 0) {
    // Asks only for what Classify reads, the colour and the user data, which keeps the query
    // small.
    for (const auto& p : system->GetSelectedPartDetails(indices, false, true, false, false, false, true)) {
      // Entries without details are left out, so the three counts can add up to less than the
      // number of indices.
      if (!p) continue;
      int kind = Classify(*p);
      (kind == 0 ? normalNum : kind == 1 ? dirtyNum : acidNum)++;
    }
  }
  Vector3 pos = t.position();
  // Uses the same shape and pose as the query above, with the angle in radians: 90 degrees is
  // about 1.5708. The number destroyed is the module's own and is not derived from the three
  // counts.
  int destroyed = AQAPIParticles::DestroyParticlesInShape(system->PartSysPtr, Shape, pos.x, pos.y,
                                                          t.eulerAngles().z * kDegToRad, false);
  // Steps that destroyed nothing, or where no particle could be classified, stay silent.
  if (destroyed > 0 && (normalNum > 0 || dirtyNum > 0 || acidNum > 0) && listener) {
    // The copy keeps the callable alive if the listener replaces itself while it runs.
    Listener keep = listener;
    try {
      keep({destroyed, normalNum, dirtyNum, acidNum});
    } catch (const std::exception& e) {
      Engine::Debug::LogException(e);
    }
  }
}

// ---- Ray caster, body deleter, mouse follower, counter ---------------------------------------------

void AQRayCaster::Start() { aqman = FindManager(); }

// Casts from StartPoint to EndPoint and returns the hits by value. With the manager or either end
// missing the list is empty, which looks the same as a ray that hit nothing.
std::vector<AQRayCastHit> AQRayCaster::RaycastWorld() {
  AQManager* man = aqman.Get();
  Engine::GameObject* a = StartPoint.Get();
  Engine::GameObject* b = EndPoint.Get();
  if (!man || !a || !b) return {};
  Vector3 p1 = a->transform()->position(), p2 = b->transform()->position();
  const float* r = AQAPIRaycast::RaycastWorld(man->GetPtr(), p1.x, p1.y, p2.x, p2.y, static_cast<int>(Mode),
                                              QueryParticleSystem);
  auto count = [](float v) { return std::isfinite(v) && v > 0 ? static_cast<std::size_t>(v) : 0; };
  // The two counts are followed by 7 floats per hit. With 2 fixture hits and 1 particle hit the
  // buffer holds 2 + 7 * 3 = 23 floats, and the particle hit starts at 16.
  std::size_t nf = count(r[0]), np = count(r[1]);
  std::vector<float> v(r, r + 2 + 7 * (nf + np));
  std::vector<AQRayCastHit> hits;
  for (std::size_t i = 0; i < nf + np; ++i) {
    const float* h = v.data() + 2 + 7 * i;
    // The position in the list alone tells fixture from particle, so the order must not change
    // before this point. The buffer's second value goes into the record after position and normal,
    // not next to the first.
    hits.push_back({i < nf ? AQRayCastHitType::AQFixture : AQRayCastHitType::AQParticle, static_cast<int>(h[0]),
                    {h[2], h[3], 0}, {h[4], h[5], 0}, static_cast<int>(h[1]), h[6]});
  }
  return hits;
}

void DeleteBodyOnContact::Start() {
  bod = GetComponent<AQBody>();
  aqman = FindManager();
  AQManager* man = aqman.Get();
  // Only warns; FixedUpdate tests the flag itself on each step, so turning it on later takes
  // effect.
  if (man && !man->UseContactListener)
    Engine::Debug::LogError(
        "This body destroyer needs 'Use Contact Listener' in the AQManager component in this scene to be set to "
        "reue in order to work");
}

void DeleteBodyOnContact::FixedUpdate() {
  AQManager* man = aqman.Get();
  AQBody* own = bod.Get();
  if (!man || !own || !man->UseContactListener || !man->ContactListener()) return;
  auto contacts = man->ContactListener()->FixtureFixtureContacts;  // this step's, kept while we delete
  // Null until the listener has done its first read.
  if (!contacts) return;
  for (const AQContactFixFix& c : *contacts) {
    // Picks the partner whichever side this body is on: for body 3, both (3, 7) and (7, 3) give 7,
    // while (4, 7) gives -1 and is passed over.
    int other = c.BodyAIndex == own->myIndex() ? c.BodyBIndex : c.BodyBIndex == own->myIndex() ? c.BodyAIndex : -1;
    if (other < 0 || other == own->myIndex()) continue;
    // Looked up for each contact, since one body can appear in several and may have been deleted
    // by an earlier pass. Delete removes its scene object as well as the native body.
    if (AQBody* b = man->BodyAt(other)) b->Delete();
  }
}

void MouseJointTarget::FixedUpdate() {
  // Moves the joint's target on each physics step, so the joint keeps pulling towards where this
  // object is now.
  if (AQJointMouse* j = mousejoint.Get()) j->SetTarget(transform()->position());
}

// Adds up the particle lists of the manager's systems; handles that no longer resolve add nothing,
// and without a manager the total is 0.
int counter::Count() const {
  AQManager* man = aqman.Get();
  if (!man) return 0;
  int n = 0;
  for (auto& h : man->ParticleSystems)
    if (AQParticleSystem* s = h.Get()) n += static_cast<int>(s->Particles.size());
  return n;
}

void counter::Start() {
  aqman = FindManager();
  StartCoroutine(Show());
}

Engine::Routine counter::Show() {
  // The first wait gives the scene half a second before anything is shown; after that the text is
  // refreshed twice a second.
  co_yield Engine::WaitForSeconds{0.5f};
  for (;;) {
    // The text handle is resolved on each pass, so the label may be assigned late or destroyed
    // without ending the routine.
    if (Engine::TextMesh* t = txt.Get()) t->text = std::to_string(Count());
    co_yield Engine::WaitForSeconds{0.5f};
  }
}

void countercolor::Start() {
  // Applied once at the start, so a later change of _Color does not reach the texts.
  for (Engine::TextMesh* t : GetComponentsInChildren<Engine::TextMesh>(true)) t->color = _Color;
}

// ---- Registration ----------------------------------------------------------------------------------

LUMEKO_REFLECT(AQParticleType) {
  r.Name("AQParticleType");
  r.Constant("Normal", AQParticleType::Normal).Constant("Dirty", AQParticleType::Dirty).Constant("Acid", AQParticleType::Acid);
}
LUMEKO_REFLECT(AQRaycastModes) {
  r.Name("AQRaycastModes");
  r.Constant("HitAnything", AQRaycastModes::HitAnything).Constant("HitEverything", AQRaycastModes::HitEverything);
  r.Constant("FindNearest", AQRaycastModes::FindNearest);
}
LUMEKO_REFLECT(AQRayCastHitType) {
  r.Name("AQRayCastHitType");
  r.Constant("AQFixture", AQRayCastHitType::AQFixture).Constant("AQParticle", AQRayCastHitType::AQParticle);
}
LUMEKO_REFLECT(AQRayCastHit) {
  r.Name("AQRayCastHit").Kind(Engine::Reflection::TypeKind::Value).Constructor<>();
  r.Field("WhatDidIHit", &AQRayCastHit::WhatDidIHit);
  r.Field("ParentIndex", &AQRayCastHit::ParentIndex);
  r.Field("Position", &AQRayCastHit::Position);
  r.Field("Normal", &AQRayCastHit::Normal);
  r.Field("Index", &AQRayCastHit::Index);
  r.Field("Fraction", &AQRayCastHit::Fraction);
}
LUMEKO_REFLECT(AQAimer) {
  r.Name("AQAimer").Base<Engine::ScriptBehaviour>();
  r.Field("Active", &AQAimer::Active);
  r.Property("target", [](const AQAimer& a) { return a.target.Get(); },
             [](AQAimer& a, Engine::Transform* t) { a.target = t; });
  r.Field("_Color", &AQAimer::_Color);
  r.Method("getdiff", &AQAimer::getdiff);
}
LUMEKO_REFLECT(AQSpawner) {
  r.Name("AQSpawner").Base<AQAimer>();
  r.Field("SpawnsPerSecond", &AQSpawner::SpawnsPerSecond);
  r.Field("IsLoop", &AQSpawner::IsLoop);
  r.Field("launchCounts", &AQSpawner::launchCounts);
  // Has a getter only: scripts can read the manager, but Start is what finds it.
  r.Property("aqman", [](const AQSpawner& s) { return s.aqman.Get(); });
  r.Field("HasLaunch", &AQSpawner::HasLaunch);
  r.Method("StartSpawning", &AQSpawner::StartSpawning);
  r.Method("StopSpawning", &AQSpawner::StopSpawning);
  r.Method("DoSpawn", &AQSpawner::DoSpawn);
}
LUMEKO_REFLECT(AQParticleSpawner) {
  r.Name("AQParticleSpawner").Base<AQSpawner>();
  r.Field("SpawnOnlyOneParticle", &AQParticleSpawner::SpawnOnlyOneParticle);
  r.Property("pg", [](const AQParticleSpawner& s) { return s.pg.Get(); },
             [](AQParticleSpawner& s, AQParticleGroup* g) { s.pg = g; });
  r.Field("JoinGroups", &AQParticleSpawner::JoinGroups);
  r.Field("first", &AQParticleSpawner::first);
  r.Field("lastgroup", &AQParticleSpawner::lastgroup);
}
LUMEKO_REFLECT(AQPrefabSpawner) {
  r.Name("AQPrefabSpawner").Base<AQSpawner>();
  r.Field("Prefab", &AQPrefabSpawner::Prefab);
}
LUMEKO_REFLECT(AQBodyAccelerator) {
  r.Name("AQBodyAccelerator").Base<AQAimer>();
  r.Property("aqman", [](const AQBodyAccelerator& a) { return a.aqman.Get(); });
  r.Property("bod", [](const AQBodyAccelerator& a) { return a.bod.Get(); });
}
LUMEKO_REFLECT(AQParticleAccelerator) {
  r.Name("AQParticleAccelerator").Base<AQAimer>();
  r.Field("ParticleSystemImIn", &AQParticleAccelerator::ParticleSystemImIn);
  r.Field("shape", &AQParticleAccelerator::shape);
  r.Property("aqman", [](const AQParticleAccelerator& a) { return a.aqman.Get(); });
  r.Field("Strenght", &AQParticleAccelerator::Strenght);
}
LUMEKO_REFLECT(AQParticleDestroyer) {
  r.Name("AQParticleDestroyer").Base<Engine::ScriptBehaviour>();
  r.Field("ParticleSystemImIn", &AQParticleDestroyer::ParticleSystemImIn);
  r.Property("sys", [](const AQParticleDestroyer& d) { return d.sys.Get(); });
  r.Field("Shape", &AQParticleDestroyer::Shape);
  r.Field("normalNum", &AQParticleDestroyer::normalNum);
  r.Field("dirtyNum", &AQParticleDestroyer::dirtyNum);
  r.Field("acidNum", &AQParticleDestroyer::acidNum);
  r.Method("SetDestroyListener", &AQParticleDestroyer::SetDestroyListener);
}
LUMEKO_REFLECT(AQRayCaster) {
  r.Name("AQRayCaster").Base<Engine::ScriptBehaviour>();
  r.Field("QueryParticleSystem", &AQRayCaster::QueryParticleSystem);
  r.Field("Mode", &AQRayCaster::Mode);
  r.Property("StartPoint", [](const AQRayCaster& c) { return c.StartPoint.Get(); },
             [](AQRayCaster& c, Engine::GameObject* g) { c.StartPoint = g; });
  r.Property("EndPoint", [](const AQRayCaster& c) { return c.EndPoint.Get(); },
             [](AQRayCaster& c, Engine::GameObject* g) { c.EndPoint = g; });
  r.Property("aqman", [](const AQRayCaster& c) { return c.aqman.Get(); });
  r.Method("RaycastWorld", &AQRayCaster::RaycastWorld);
}
LUMEKO_REFLECT(DeleteBodyOnContact) {
  r.Name("DeleteBodyOnContact").Base<Engine::ScriptBehaviour>();
  r.Property("aqman", [](const DeleteBodyOnContact& d) { return d.aqman.Get(); });
  r.Property("bod", [](const DeleteBodyOnContact& d) { return d.bod.Get(); });
}
LUMEKO_REFLECT(MouseJointTarget) {
  r.Name("MouseJointTarget").Base<Engine::ScriptBehaviour>();
  r.Property("mousejoint", [](const MouseJointTarget& m) { return m.mousejoint.Get(); },
             [](MouseJointTarget& m, AQJointMouse* j) { m.mousejoint = j; });
}
LUMEKO_REFLECT(counter) {
  r.Name("counter").Base<Engine::ScriptBehaviour>();
  r.Property("txt", [](const counter& c) { return c.txt.Get(); }, [](counter& c, Engine::TextMesh* t) { c.txt = t; });
  r.Property("aqman", [](const counter& c) { return c.aqman.Get(); });
}
LUMEKO_REFLECT(countercolor) {
  r.Name("countercolor").Base<Engine::ScriptBehaviour>();
  r.Field("_Color", &countercolor::_Color);
}
LUMEKO_REFLECT(AQTarget) {
  r.Name("AQTarget").Base<Engine::ScriptBehaviour>();
  r.Field("Vert", &AQTarget::Vert);
  r.Field("Horz", &AQTarget::Horz);
  r.Property("aimer", [](const AQTarget& t) { return t.aimer.Get(); }, [](AQTarget& t, AQAimer* a) { t.aimer = a; });
}
LUMEKO_REFLECT(RaycasterPoint) { r.Name("RaycasterPoint").Base<Engine::ScriptBehaviour>(); }
