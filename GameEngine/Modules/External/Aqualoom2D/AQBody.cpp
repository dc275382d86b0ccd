/*
 * Ties a scene object to its native body. Initialise takes an index from the manager, creates the
 * native body with it and then builds the object's fixtures; only after that can shouldUpdate give
 * true. Forces and pose changes go to the module through ThingPtr, so they need Initialise first,
 * while AQmanUpdate writes a pose back into the transform. Contacts reach the handler through
 * InvokeHandle. DeleteBody ends the native side alone, and Delete ends the scene object too.
 */
#include "GameEngine/Modules/External/Aqualoom2D/AQBody.h"

#include <exception>

#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIBody.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQManager.h"
#include "GameEngine/Modules/External/Aqualoom2D/Fixtures/AQFixture.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Quaternion.h"
#include "Platform/Log/Debug.h"
#include "Platform/Reflection/Reflect.h"

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
}  // namespace

// The order matters: AddBody yields the index that CreateBody passes to the module, and the
// fixtures come after ThingPtr is set. Initialised turns true last, so shouldUpdate stays false
// while the body is half built.
void AQBody::Initialise(AQManager& manager) {
  Engine::Transform* t = transform();
  StartRotation = t->localEulerAngles().z;
  StartRotationInWorld = t->eulerAngles();
  aqman = &manager;
  myIndex_ = manager.AddBody(*this);
  Engine::Vector3 p = t->position();
  ThingPtr = AQAPIBody::CreateBody(manager.GetPtr(), static_cast<int>(BodyType), p.x, p.y, 0, LinearDamping,
                                   AngularDamping, AllowSleep, FixedRotation, IsBullet, GravityScale, myIndex_);
  for (AQFixture* f : GetComponents<AQFixture>()) f->Initialise(*this);
  Initialised = true;
}

// The manager gives up the index before the native body goes, so a lookup by index no longer leads
// to this body. Without a manager the module gets world 0.
void AQBody::DeleteBody() {
  AQManager* man = aqman.Get();
  if (man) man->RemoveBody(myIndex_);
  AQAPIBody::DeleteBody(man ? man->GetPtr() : 0, ThingPtr);
}

// The scene object owns this component, so nothing after DestroyImmediate may touch a member.
void AQBody::Delete() {
  DeleteBody();
  Engine::Object::DestroyImmediate(gameObject());
}

// The counter only grows here, so a removed index is not handed out again: after adding 0 and 1
// and removing 0, the next fixture gets 2.
int AQBody::AddFixture(AQFixture& fixture) {
  myFixtures[fixturesIndex] = &fixture;
  return fixturesIndex++;
}

void AQBody::RemoveFixture(int index) { myFixtures.erase(index); }

void AQBody::ApplyForceToCentreOfBody(Engine::Vector2 force) {
  AQAPIBody::ApplyForceToCentreOfBody(ThingPtr, force.x, force.y);
}

void AQBody::ApplyAngularImpulseToBody(float impulse, bool awake) {
  AQAPIBody::ApplyAngularImpulseToBody(ThingPtr, impulse, awake);
}

void AQBody::ApplyForceToBody(Engine::Vector2 force, Engine::Vector2 position, bool wake) {
  AQAPIBody::ApplyForceToBody(ThingPtr, force.x, force.y, position.x, position.y, wake);
}

// Takes degrees and uses only the z angle: 90 becomes about 1.5708 radians. The z position is
// dropped, as the simulation is flat.
void AQBody::SetBodyTransform(Engine::Vector3 position, Engine::Vector3 rotation) {
  AQAPIBody::SetBodyTransform(ThingPtr, position.x, position.y, rotation.z * kDegToRad);
}

std::vector<int> AQBody::GetContacts() const {
  const int* b = AQAPIBody::GetBodyContacts(ThingPtr);
  // A negative count is read as no entries, yet the count itself is still copied: {2, 5, 9} gives
  // three elements, and an empty answer gives one.
  int n = b[0] > 0 ? b[0] : 0;
  return std::vector<int>(b, b + 1 + n);
}

void AQBody::InvokeHandle(const AQContactFixFix& infor) {
  // Calling an empty std::function would throw, so a body without a handler leaves before the
  // record is boxed.
  if (!listener) return;
  Handler keep = listener;  // the handler may replace itself
  try {
    keep(Engine::Reflection::Value::From(infor));
  } catch (const std::exception& e) {
    // Logging here lets the caller go on to the next body or record after one handler fails.
    Engine::Debug::LogException(e);
  }
}

bool AQBody::shouldUpdate() const {
  return gameObject()->activeSelf() && Initialised && BodyType != AQBodyTypes::Static;
}

// Keeps the object's own depth, since the simulation has only x and y. With StartRotation 30 and
// an angle of 1.5708, diff becomes 90 and the local z angle 120.
void AQBody::AQmanUpdate(float x, float y, float angle) {
  Engine::Transform* t = transform();
  t->SetPosition({x, y, t->position().z});
  diff = angle * kRadToDeg;
  t->SetLocalEulerAngles({0, 0, diff + StartRotation});
}

void AQBody::FixedUpdate() {
  // Puts back the whole starting world rotation, including the x and y angles that AQmanUpdate
  // sets to zero.
  if (FixedRotation) transform()->SetEulerAngles(StartRotationInWorld);
}

LUMEKO_REFLECT(AQBodyTypes) {
  r.Name("AQBodyTypes");
  r.Constant("Static", AQBodyTypes::Static).Constant("Dynamic", AQBodyTypes::Dynamic);
  r.Constant("Kinematic", AQBodyTypes::Kinematic);
}

LUMEKO_REFLECT(AQThing) {
  r.Name("AQThing").Base<Engine::ScriptBehaviour>();
  r.Field("ThingPtr", &AQThing::ThingPtr);
  r.Method("GetPtr", &AQThing::GetPtr);
  r.Method("Delete", &AQThing::Delete);
}

LUMEKO_REFLECT(AQBody) {
  r.Name("AQBody").Base<AQThing>();
  r.Field("BodyType", &AQBody::BodyType);
  r.Field("LinearDamping", &AQBody::LinearDamping);
  r.Field("AngularDamping", &AQBody::AngularDamping);
  r.Field("AllowSleep", &AQBody::AllowSleep);
  r.Field("FixedRotation", &AQBody::FixedRotation);
  r.Field("IsBullet", &AQBody::IsBullet);
  r.Field("GravityScale", &AQBody::GravityScale);
  r.Field("SpawnOnPlay", &AQBody::SpawnOnPlay);
  r.Property("myIndex", &AQBody::myIndex, &AQBody::SetMyIndex);
  r.Field("Initialised", &AQBody::Initialised);
  r.Property("aqman", [](const AQBody& b) { return b.aqman.Get(); });
  r.Field("StartRotation", &AQBody::StartRotation);
  r.Field("StartRotationInWorld", &AQBody::StartRotationInWorld);
  r.Field("diff", &AQBody::diff);
  r.Field("fixturesIndex", &AQBody::fixturesIndex);
  r.Method("Initialise", [](AQBody& b, AQManager* m) { if (m) b.Initialise(*m); });
  r.Method("DeleteBody", &AQBody::DeleteBody);
  // Real indices start at 0, so -1 can stand for a null fixture.
  r.Method("AddFixture", [](AQBody& b, AQFixture* f) { return f ? b.AddFixture(*f) : -1; });
  r.Method("RemoveFixture", &AQBody::RemoveFixture);
  r.Method("ApplyForceToCentreOfBody", &AQBody::ApplyForceToCentreOfBody);
  r.Method("ApplyAngularImpulseToBody", &AQBody::ApplyAngularImpulseToBody);
  r.Method("ApplyForceToBody", &AQBody::ApplyForceToBody);
  r.Method("SetBodyTransform", &AQBody::SetBodyTransform);
  r.Method("GetContacts", &AQBody::GetContacts);
  r.Method("RegisterHandler", &AQBody::RegisterHandler);
  r.Method("UnRegisterHandler", &AQBody::UnRegisterHandler);
  r.Method("InvokeHandle", &AQBody::InvokeHandle);
  r.Method("GetDiff", &AQBody::GetDiff);
  r.Method("shouldUpdate", &AQBody::shouldUpdate);
  r.Method("AQmanUpdate", &AQBody::AQmanUpdate);
}
