// The function table of liquidfundll that the facades call through (AQAPI.cpp opens it).
#pragma once

#include <cstddef>
#include <string>

#include "Platform/NativePhysics/LiquidFunApi.h"
#include "Platform/SharedLibrary/SharedLibrary.h"

// Every export the facades use; the table is all or nothing.
#define LIQUIDFUN_FUNCTIONS(X) \
  X(SetLogHook) \
  X(CreateWorld) \
  X(End) \
  X(StepWithParticleIterations) \
  X(GetParticleIterations) \
  X(SetContactListener) \
  X(UpdateContactListener) \
  X(CreateBody) \
  X(DeleteBody) \
  X(ApplyForceToCentreOfBody) \
  X(ApplyAngularImpulseToBody) \
  X(ApplyForceToBody) \
  X(ApplyLinearImpulseToBody) \
  X(SetBodyTransform) \
  X(GetBodyContacts) \
  X(GetAllBodyInfo) \
  X(GetBodyFixturesCount) \
  X(GetBodyFixture) \
  X(GetPolygonShapeDef) \
  X(GetCircleShapeDef) \
  X(GetEdgeShapeDef) \
  X(GetChainShapeDef) \
  X(ReleaseShape) \
  X(GetPolyShapeCentroid) \
  X(AddFixture) \
  X(SetFixtureFilterData) \
  X(DeleteFixture) \
  X(DeleteJoint) \
  X(CreateRevoluteJoint) \
  X(EnableRevoluteJointMotor) \
  X(SetRevoluteJointMaxMotorTorque) \
  X(SetRevoluteJointMotorSpeed) \
  X(EnableRevoluteJointLimits) \
  X(SetRevoluteJointLimits) \
  X(CreateDistanceJoint) \
  X(SetDistanceJointDampingRatio) \
  X(SetDistanceJointFrequency) \
  X(CreateFrictionJoint) \
  X(SetFrictionJointMaxForce) \
  X(SetFrictionJointMaxTorque) \
  X(CreateGearJoint) \
  X(CreateMouseJoint) \
  X(SetMouseJointMaxForce) \
  X(SetMouseJointDampingRatio) \
  X(SetMouseJointFrequency) \
  X(SetMouseJointTarget) \
  X(CreatePrismaticJoint) \
  X(EnablePrismaticJointMotor) \
  X(SetPrismaticJointMaxMotorForce) \
  X(SetPrismaticJointMotorSpeed) \
  X(EnablePrismaticJointLimits) \
  X(SetPrismaticJointLimits) \
  X(CreatePulleyJoint) \
  X(CreateRopeJoint) \
  X(CreateWeldJoint) \
  X(CreateWheelJoint) \
  X(SetWheelJointSpringFrequency) \
  X(SetWheelJointSpringDampingRatio) \
  X(EnableWheelJointMotor) \
  X(SetWheelJointMaxMotorTorque) \
  X(SetWheelJointMotorSpeed) \
  X(RaycastWorld) \
  X(CreateParticleSystem) \
  X(SetDestructionByAge) \
  X(SetMaxParticleCount) \
  X(SetParticleSystemIndex) \
  X(GetNumberOfParticles) \
  X(GetParticlesDetails) \
  X(GetSelectedParticlesDetails) \
  X(GetParticlesInShape) \
  X(GetParticleSystemBodyContacts) \
  X(GetParticleSystemContacts) \
  X(CreateParticleInSystem) \
  X(ApplyForceToSelectedParticles) \
  X(DestroyParticlesInShape) \
  X(CreateParticleGroup) \
  X(JoinParticleGroups) \
  X(DeleteParticlesInGroup) \
  X(GetParticleGroupPosition) \
  X(GetParticleGroupVelocity)

namespace AQAPINative {

struct Table {
  LIQUIDFUN_FUNCTIONS(LUMEKO_LIBRARY_FIELD)
};

// The opened module's table, or null when it or an export is missing (logged once).
const Table* Get();
// Puts another table in front of the module's (tests record the arguments callers send); null restores.
// With `missing` the facades behave as without the module.
void Override(const Table* table, bool missing = false);
// The module's own table, whatever is in front of it.
const Table* Module();
// Shared zero buffers for the empty results of each layout: at least `count` zero floats; {0}.
const float* Zeros(std::size_t count);
const int* NoIndices();
// Checks a script array {n, ...} of `size` elements whose records take `stride` values each: refuses
// (logged) a count that is negative, fractional or runs past the end.
bool CountedArray(const char* where, std::size_t size, float first, std::size_t stride);

}  // namespace AQAPINative
