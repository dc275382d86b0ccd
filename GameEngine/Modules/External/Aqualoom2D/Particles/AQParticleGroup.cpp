/*
 * Turns a component's outline into native particle groups and keeps their handles. Initialise
 * stores the system, asks the subclass for a shape through GetShape and passes it to Create, which
 * builds the group from the material bits, colour and velocities and then releases the shape. When
 * an outline is split, the further pieces come back through InitialiseWithShape while GetShape is
 * still running, so sys and SubPtrs have to be ready before it is called.
 */
#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticleGroup.h"
#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticleGroupBox.h"
#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticleGroupCircle.h"
#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticleGroupPoly.h"

#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIParticleGroups.h"
#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIShape.h"
#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticleSystem.h"
#include "GameEngine/Modules/External/Aqualoom2D/Shapes/AQShapeTools.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Log/Debug.h"
#include "Platform/Reflection/Reflect.h"

namespace {
// Truncates instead of rounding and does not clamp: the default red of 0.337 gives 85.9 and so 85,
// and a channel above 1 gives more than 255.
int Channel(float c) { return static_cast<int>(c * 255); }
// These must equal the bits GetInt gives for spring and elastic, since Initialise tests them
// against getPartNum.
constexpr int kSpring = 8, kElastic = 16;
}  // namespace

// Each switch has its own bit, so they combine freely: spring with viscous gives 8 | 32 = 40. The
// water switch adds no bit, so a material with water alone gives 0, the same as having no
// material.
int AQParticleMaterial::GetInt() const {
  return (zombie ? 2 : 0) | (wall ? 4 : 0) | (spring ? 8 : 0) | (elastic ? 16 : 0) | (viscous ? 32 : 0) |
         (powder ? 64 : 0) | (tensile ? 128 : 0) | (colorMixing ? 256 : 0) | (barrier ? 1024 : 0) |
         (staticPressure ? 2048 : 0) | (reactive ? 4096 : 0) | (repulsive ? 8192 : 0) |
         (fixtureContactListener ? 16384 : 0) | (particleContactListener ? 32768 : 0);
}

// Takes over the shape: it is released once the group is made, so a caller must not use the handle
// again. If the system is gone, 0 is passed in its place.
LfHandle AQParticleGroup::Create(LfHandle shape) {
  AQParticleSystem* s = sys.Get();
  LfHandle g = AQAPIParticleGroups::CreateParticleGroup(
      s ? s->PartSysPtr : 0, getPartNum(), getGroupNum(), 0, Strenght, AngularVelocity, LinearVelocity.x,
      LinearVelocity.y, shape, Channel(_Color.r), Channel(_Color.g), Channel(_Color.b), Channel(_Color.a), Stride,
      LifeTime, UserData);
  AQAPIShape::ReleaseShape(shape);
  return g;
}

void AQParticleGroup::Initialise(AQParticleSystem& system) {
  sys = &system;
  // Cleared before GetShape, which may refill it; clearing it afterwards would lose the handles of
  // the parts just made. After a repeated call, SubPtrs and ThingPtr describe the latest group
  // alone.
  SubPtrs.reset();
  LfHandle shape = GetShape();  // may make the extra parts' groups first
  ThingPtr = Create(shape);
  // The mask is 8 | 16 = 24, so parts are joined to the main group if the particles are spring,
  // elastic or both; with other materials each part stays a separate group. It has to follow the
  // assignment of ThingPtr, the group they are joined to.
  if (SubPtrs && (getPartNum() & (kSpring | kElastic)))
    for (LfHandle part : *SubPtrs) AQAPIParticleGroups::JoinParticleGroups(system.PartSysPtr, ThingPtr, part);
}

// Receives one extra part of a split outline. The list is created with the first part, so an empty
// SubPtrs means the outline was not split.
void AQParticleGroup::InitialiseWithShape(LfHandle shape) {
  if (!SubPtrs) SubPtrs.emplace();
  SubPtrs->push_back(Create(shape));
}

void AQParticleGroup::Delete() {
  AQAPIParticleGroups::DeleteParticlesInGroup(ThingPtr);
  // The extra parts of a decomposed outline are groups of their own.
  if (SubPtrs)
    for (LfHandle part : *SubPtrs) AQAPIParticleGroups::DeleteParticlesInGroup(part);
  Engine::Object::Destroy(this);
}

void AQParticleGroup::LogComplex() {
  Engine::Debug::LogError("Particle Group # ? is complex! ie. has self intersecting edges. Creating default shape instead");
}

Engine::Vector2 AQParticleGroup::GetPosition() const {
  // The module returns a pointer to its own floats; x and y are copied out at once and the pointer
  // is not kept.
  const float* p = AQAPIParticleGroups::GetParticleGroupPosition(ThingPtr);
  return {p[0], p[1]};
}

Engine::Vector2 AQParticleGroup::GetVelocity() const {
  const float* v = AQAPIParticleGroups::GetParticleGroupVelocity(ThingPtr);
  return {v[0], v[1]};
}

LfHandle AQParticleGroupBox::GetShape() {
  // A stored outline takes precedence over Size. The transformed points go to PointsCopy, so
  // pointsList stays as it was and the next call starts again from untransformed points.
  Points outline = pointsList.empty() ? AQShapeTools::MakeBoxPoints(Size) : pointsList;
  // In world coordinates, like the circle's centre: no group position is passed.
  PointsCopy = AQShapeTools::TransformPoints(*transform(), {0, 0, 0}, outline);
  return AQAPIShape::GetPolygonShapeDef(AQShapeTools::GetfloatArray(PointsCopy));
}

// Radius is passed on as it is, so the object's scale does not change the circle.
LfHandle AQParticleGroupCircle::GetShape() {
  Engine::Vector3 p = transform()->position();
  return AQAPIShape::GetCircleShapeDef(Radius, p.x, p.y);
}

// The inherited helper does the work; an outline it has to split reaches this group again through
// InitialiseWithShape.
LfHandle AQParticleGroupPoly::GetShape() { return GetPolyShape(NumberOfSides, radius, {0, 0, 0}); }

LUMEKO_REFLECT(AQParticleMaterial) {
  r.Name("AQParticleMaterial").Constructor<>();
  r.Field("water", &AQParticleMaterial::water);
  r.Field("powder", &AQParticleMaterial::powder);
  r.Field("viscous", &AQParticleMaterial::viscous);
  r.Field("tensile", &AQParticleMaterial::tensile);
  r.Field("spring", &AQParticleMaterial::spring);
  r.Field("elastic", &AQParticleMaterial::elastic);
  r.Field("wall", &AQParticleMaterial::wall);
  r.Field("colorMixing", &AQParticleMaterial::colorMixing);
  r.Field("barrier", &AQParticleMaterial::barrier);
  r.Field("staticPressure", &AQParticleMaterial::staticPressure);
  r.Field("reactive", &AQParticleMaterial::reactive);
  r.Field("repulsive", &AQParticleMaterial::repulsive);
  r.Field("zombie", &AQParticleMaterial::zombie);
  r.Field("particleContactListener", &AQParticleMaterial::particleContactListener);
  r.Field("fixtureContactListener", &AQParticleMaterial::fixtureContactListener);
  r.Method("GetInt", &AQParticleMaterial::GetInt);
}

LUMEKO_REFLECT(AQParticleGroupMaterial) {
  r.Name("AQParticleGroupMaterial").Constructor<>();
  r.Field("solid", &AQParticleGroupMaterial::solid);
  r.Field("rigid", &AQParticleGroupMaterial::rigid);
  r.Method("GetInt", &AQParticleGroupMaterial::GetInt);
}

LUMEKO_REFLECT(AQParticleGroup) {
  r.Name("AQParticleGroup").Base<AQCorporeal>();
  r.Field("ParticlesMaterial", &AQParticleGroup::ParticlesMaterial);
  r.Field("GroupMaterial", &AQParticleGroup::GroupMaterial);
  r.Field("_Color", &AQParticleGroup::_Color);
  r.Field("ParticleSystemImIn", &AQParticleGroup::ParticleSystemImIn);
  // Registered names are matched as text, so the spelling has to stay the same wherever the field
  // is looked up by name.
  r.Field("Strenght", &AQParticleGroup::Strenght);
  r.Field("AngularVelocity", &AQParticleGroup::AngularVelocity);
  r.Field("LinearVelocity", &AQParticleGroup::LinearVelocity);
  r.Field("LifeTime", &AQParticleGroup::LifeTime);
  r.Field("Stride", &AQParticleGroup::Stride);
  r.Field("SpawnOnPlay", &AQParticleGroup::SpawnOnPlay);
  r.Field("UserData", &AQParticleGroup::UserData);
  r.Property("sys", [](const AQParticleGroup& g) { return g.sys.Get(); });
  // Calling this by name is not a plain read: it returns a shape that Create has not released, and
  // for a split outline it can make groups too.
  r.Method("GetShape", &AQParticleGroup::GetShape);
  r.Method("Initialise", [](AQParticleGroup& g, AQParticleSystem* s) {
    if (s) g.Initialise(*s);
  });
  r.Method("GetPosition", &AQParticleGroup::GetPosition);
  r.Method("GetVelocity", &AQParticleGroup::GetVelocity);
  r.Method("getPartNum", &AQParticleGroup::getPartNum);
  r.Method("getGroupNum", &AQParticleGroup::getGroupNum);
}

LUMEKO_REFLECT(AQParticleGroupBox) {
  r.Name("AQParticleGroupBox").Base<AQParticleGroup>();
  r.Field("Size", &AQParticleGroupBox::Size);
  r.Field("Rotation", &AQParticleGroupBox::Rotation);
  r.Field("LastRotation", &AQParticleGroupBox::LastRotation);
  r.Field("LastSize", &AQParticleGroupBox::LastSize);
}

LUMEKO_REFLECT(AQParticleGroupCircle) {
  r.Name("AQParticleGroupCircle").Base<AQParticleGroup>();
  r.Field("Radius", &AQParticleGroupCircle::Radius);
}

LUMEKO_REFLECT(AQParticleGroupPoly) {
  r.Name("AQParticleGroupPoly").Base<AQParticleGroup>();
  r.Field("NumberOfSides", &AQParticleGroupPoly::NumberOfSides);
  // Lower case here, while the circle group registers Radius with a capital.
  r.Field("radius", &AQParticleGroupPoly::radius);
  r.Field("LastNumberOfSides", &AQParticleGroupPoly::LastNumberOfSides);
  r.Field("LastRadius", &AQParticleGroupPoly::LastRadius);
}
