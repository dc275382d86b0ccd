// The contact records' registered fields, in declaration order (value types: scripts get copies).
#include "GameEngine/Modules/External/Aqualoom2D/DataStructs/AQContactFixFix.h"
#include "GameEngine/Modules/External/Aqualoom2D/DataStructs/AQContactPartFix.h"
#include "GameEngine/Modules/External/Aqualoom2D/DataStructs/AQContactPartPart.h"
#include "Platform/Reflection/Reflect.h"

using Engine::Reflection::TypeKind;

// BodyA pairs with FixtureA and BodyB with FixtureB, since a fixture index has meaning only within
// its own body. The quoted strings are the names used in lookups, so renaming a C++ member alone
// leaves callers by name unaffected.
LUMEKO_REFLECT(AQContactFixFix) {
  r.Name("AQContactFixFix").Kind(TypeKind::Value).Constructor<>();
  r.Field("BodyAIndex", &AQContactFixFix::BodyAIndex);
  r.Field("FixtureAIndex", &AQContactFixFix::FixtureAIndex);
  r.Field("BodyBIndex", &AQContactFixFix::BodyBIndex);
  r.Field("FixtureBIndex", &AQContactFixFix::FixtureBIndex);
  r.Field("ManifoldPoint1", &AQContactFixFix::ManifoldPoint1);
  r.Field("ManifoldPoint2", &AQContactFixFix::ManifoldPoint2);
  r.Field("Normal", &AQContactFixFix::Normal);
  r.Field("IsTouching", &AQContactFixFix::IsTouching);
}

// Two pairs again: the particle index counts within its particle system, the fixture index within
// its body. Read either one without its partner and it is ambiguous.
LUMEKO_REFLECT(AQContactPartFix) {
  r.Name("AQContactPartFix").Kind(TypeKind::Value).Constructor<>();
  r.Field("ParticleSystemIndex", &AQContactPartFix::ParticleSystemIndex);
  r.Field("ParticleIndex", &AQContactPartFix::ParticleIndex);
  r.Field("BodyIndex", &AQContactPartFix::BodyIndex);
  r.Field("FixtureIndex", &AQContactPartFix::FixtureIndex);
  r.Field("Normal", &AQContactPartFix::Normal);
}

// A single system index serves both particles, so a record describes a contact inside one particle
// system.
LUMEKO_REFLECT(AQContactPartPart) {
  r.Name("AQContactPartPart").Kind(TypeKind::Value).Constructor<>();
  r.Field("ParticleSystemIndex", &AQContactPartPart::ParticleSystemIndex);
  r.Field("ParticleAIndex", &AQContactPartPart::ParticleAIndex);
  r.Field("ParticleBIndex", &AQContactPartPart::ParticleBIndex);
}
