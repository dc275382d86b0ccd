// The flat C interface of the native physics module "liquidfundll" (libliquidfundll.so): bodies,
// fixtures, shapes, joints, contacts, particles and ray casts over Box2D 2.4.1 and a particle solver of
// our own. The runtime never links it: its facades open it on first use (Platform/SharedLibrary), so a
// start loads neither it nor Box2D. This header is the one list of its exports, shared by both sides.
//
// Conventions:
//  - Handles are pointer-sized ids, never 0 while their object lives and never reused; 0 means none.
//    A zero, dead or wrong-kind handle does nothing, gives 0 (or the empty buffer of the export's
//    layout) and is logged. End(world) kills every handle of that world.
//  - Booleans are 32-bit 0 or 1; reals 32-bit floats; angles radians; colour components 0 to 255.
//  - Arrays go in as a pointer to their first element: vertices as floats {n, x0, y0, ...}, indices as
//    32-bit integers {n, i0, ...}, handles as plain handles (with their count).
//  - A result buffer lives until the same export's next call on the same object (for
//    GetAllBodyInfo: its next call); callers copy at once.
//  - Box2D aborts on its assertions, so every argument it would assert on is checked first: the call is
//    refused, logged, and gives 0.
//  - Main thread only.
#pragma once

#include <cstdint>

#define LF_EXPORT extern "C" __attribute__((visibility("default")))

using LfHandle = std::intptr_t;
using LfBool = std::int32_t;

// Log lines of the module go to this hook (level: 0 info, 1 warning, 2 error); none set: stderr.
using LfLogHook = void (*)(std::int32_t level, const char* message);
LF_EXPORT void SetLogHook(LfLogHook hook);

// ---- World -----------------------------------------------------------------------------------------
LF_EXPORT LfHandle CreateWorld(float gravityX, float gravityY);
LF_EXPORT void End(LfHandle world);
// One step: the particle solve (particleIterations substeps), then the rigid step.
LF_EXPORT void StepWithParticleIterations(LfHandle world, float timeStep, std::int32_t velocityIterations,
                                          std::int32_t positionIterations, std::int32_t particleIterations);
// ceil(sqrt(gravity / (0.01 * radius)) * timeStep), within 1..8.
LF_EXPORT std::int32_t GetParticleIterations(float gravity, float particleRadius, float timeStep);

// ---- Contacts --------------------------------------------------------------------------------------
// Installs the world's contact recorder (one per world; a second call gives the same one).
LF_EXPORT LfHandle SetContactListener(LfHandle world);
// f: nFF, nPF, nPP, then records of 11, 6 and 3 values of the contacts begun in the last step.
LF_EXPORT float* UpdateContactListener(LfHandle recorder);

// ---- Bodies ----------------------------------------------------------------------------------------
// type: 0 static, 1 dynamic, 2 kinematic.
LF_EXPORT LfHandle CreateBody(LfHandle world, std::int32_t type, float x, float y, float angle, float linearDamping,
                              float angularDamping, LfBool allowSleep, LfBool fixedRotation, LfBool isBullet,
                              float gravityScale, std::int32_t userData);
LF_EXPORT void DeleteBody(LfHandle world, LfHandle body);
LF_EXPORT void ApplyForceToCentreOfBody(LfHandle body, float x, float y);
LF_EXPORT void ApplyAngularImpulseToBody(LfHandle body, float impulse, LfBool awake);
LF_EXPORT void ApplyForceToBody(LfHandle body, float forceX, float forceY, float pointX, float pointY, LfBool wake);
LF_EXPORT void ApplyLinearImpulseToBody(LfHandle body, float impulseX, float impulseY, float pointX, float pointY,
                                        LfBool wake);
LF_EXPORT void SetBodyTransform(LfHandle body, float x, float y, float angle);
// i: n, then the user data of each body touching this one, each once.
LF_EXPORT std::int32_t* GetBodyContacts(LfHandle body);
// f: x, y, angle per handle given, no count (zeros for a dead handle).
LF_EXPORT float* GetAllBodyInfo(const LfHandle* bodies, std::int32_t count);
LF_EXPORT std::int32_t GetBodyFixturesCount(LfHandle body);
LF_EXPORT LfHandle GetBodyFixture(LfHandle body, std::int32_t index);

// ---- Shapes (shared by every world; they live until ReleaseShape or the last world's end) -----------
LF_EXPORT LfHandle GetPolygonShapeDef(const float* vertices);
LF_EXPORT LfHandle GetCircleShapeDef(float radius, float x, float y);
LF_EXPORT LfHandle GetEdgeShapeDef(float x1, float y1, float x2, float y2);
LF_EXPORT LfHandle GetChainShapeDef(const float* vertices, LfBool isLoop);
LF_EXPORT void ReleaseShape(LfHandle shape);
// f: x, y.
LF_EXPORT float* GetPolyShapeCentroid(LfHandle shape);

// ---- Fixtures --------------------------------------------------------------------------------------
// shapeType: 0 polygon, 1 circle, 2 edge, 3 chain; it must match the shape's kind.
LF_EXPORT LfHandle AddFixture(LfHandle body, std::int32_t shapeType, LfHandle shape, float density, float friction,
                              float restitution, LfBool isSensor, std::int32_t userData);
LF_EXPORT void SetFixtureFilterData(LfHandle fixture, std::int16_t groupIndex, std::uint16_t categoryBits,
                                    std::uint16_t maskBits);
LF_EXPORT void DeleteFixture(LfHandle body, LfHandle fixture);

// ---- Joints ----------------------------------------------------------------------------------------
LF_EXPORT void DeleteJoint(LfHandle world, LfHandle joint);
LF_EXPORT LfHandle CreateRevoluteJoint(LfHandle world, LfHandle bodyA, LfHandle bodyB, float anchorAX, float anchorAY,
                                       float anchorBX, float anchorBY, LfBool collideConnected);
LF_EXPORT void EnableRevoluteJointMotor(LfHandle joint, LfBool enable);
LF_EXPORT void SetRevoluteJointMaxMotorTorque(LfHandle joint, float torque);
LF_EXPORT void SetRevoluteJointMotorSpeed(LfHandle joint, float speed);
LF_EXPORT void EnableRevoluteJointLimits(LfHandle joint, LfBool enable);
LF_EXPORT void SetRevoluteJointLimits(LfHandle joint, float lower, float upper);
LF_EXPORT LfHandle CreateDistanceJoint(LfHandle world, LfHandle bodyA, LfHandle bodyB, float anchorAX, float anchorAY,
                                       float anchorBX, float anchorBY, float length, LfBool collideConnected);
LF_EXPORT void SetDistanceJointDampingRatio(LfHandle joint, float ratio);
LF_EXPORT void SetDistanceJointFrequency(LfHandle joint, float hertz);
LF_EXPORT LfHandle CreateFrictionJoint(LfHandle world, LfHandle bodyA, LfHandle bodyB, float anchorAX, float anchorAY,
                                       float anchorBX, float anchorBY, LfBool collideConnected);
LF_EXPORT void SetFrictionJointMaxForce(LfHandle joint, float force);
LF_EXPORT void SetFrictionJointMaxTorque(LfHandle joint, float torque);
LF_EXPORT LfHandle CreateGearJoint(LfHandle world, LfHandle bodyA, LfHandle bodyB, LfHandle jointA, LfBool jointAIsRevolute,
                                   LfHandle jointB, LfBool jointBIsRevolute, float ratio, LfBool collideConnected);
LF_EXPORT LfHandle CreateMouseJoint(LfHandle world, LfHandle bodyA, LfHandle bodyB, float targetX, float targetY,
                                    LfBool collideConnected);
LF_EXPORT void SetMouseJointMaxForce(LfHandle joint, float force);
LF_EXPORT void SetMouseJointDampingRatio(LfHandle joint, float ratio);
LF_EXPORT void SetMouseJointFrequency(LfHandle joint, float hertz);
LF_EXPORT void SetMouseJointTarget(LfHandle joint, float x, float y);
LF_EXPORT LfHandle CreatePrismaticJoint(LfHandle world, LfHandle bodyA, LfHandle bodyB, float anchorAX, float anchorAY,
                                        float anchorBX, float anchorBY, float axisX, float axisY,
                                        LfBool collideConnected);
LF_EXPORT void EnablePrismaticJointMotor(LfHandle joint, LfBool enable);
LF_EXPORT void SetPrismaticJointMaxMotorForce(LfHandle joint, float force);
LF_EXPORT void SetPrismaticJointMotorSpeed(LfHandle joint, float speed);
LF_EXPORT void EnablePrismaticJointLimits(LfHandle joint, LfBool enable);
LF_EXPORT void SetPrismaticJointLimits(LfHandle joint, float lower, float upper);
LF_EXPORT LfHandle CreatePulleyJoint(LfHandle world, LfHandle bodyA, LfHandle bodyB, float groundAX, float groundAY,
                                     float groundBX, float groundBY, float anchorAX, float anchorAY, float anchorBX,
                                     float anchorBY, float ratio, float lengthA, float lengthB, LfBool collideConnected);
LF_EXPORT LfHandle CreateRopeJoint(LfHandle world, LfHandle bodyA, LfHandle bodyB, float anchorAX, float anchorAY,
                                   float anchorBX, float anchorBY, float maxLength, LfBool collideConnected);
LF_EXPORT LfHandle CreateWeldJoint(LfHandle world, LfHandle bodyA, LfHandle bodyB, float anchorAX, float anchorAY,
                                   float anchorBX, float anchorBY, LfBool collideConnected);
LF_EXPORT LfHandle CreateWheelJoint(LfHandle world, LfHandle bodyA, LfHandle bodyB, float anchorAX, float anchorAY,
                                    float anchorBX, float anchorBY, float axisX, float axisY, LfBool collideConnected);
LF_EXPORT void SetWheelJointSpringFrequency(LfHandle joint, float hertz);
LF_EXPORT void SetWheelJointSpringDampingRatio(LfHandle joint, float ratio);
LF_EXPORT void EnableWheelJointMotor(LfHandle joint, LfBool enable);
LF_EXPORT void SetWheelJointMaxMotorTorque(LfHandle joint, float torque);
LF_EXPORT void SetWheelJointMotorSpeed(LfHandle joint, float speed);

// ---- Ray casts -------------------------------------------------------------------------------------
// mode: 0 any hit, 1 every hit, 2 the nearest. f: fixture hits, particle hits, then 7 per hit (parent,
// index, x, y, normal x, normal y, fraction), fixture hits first.
LF_EXPORT float* RaycastWorld(LfHandle world, float x1, float y1, float x2, float y2, std::int32_t mode,
                              LfBool queryParticles);

// ---- Particle systems ------------------------------------------------------------------------------
LF_EXPORT LfHandle CreateParticleSystem(LfHandle world, float radius, float damping, float gravityScale,
                                        std::int32_t index);
LF_EXPORT void SetDestructionByAge(LfHandle system, LfBool enable);
LF_EXPORT void SetMaxParticleCount(LfHandle system, std::int32_t count);
LF_EXPORT void SetParticleSystemIndex(LfHandle system, std::int32_t index);
LF_EXPORT std::int32_t GetNumberOfParticles(LfHandle system);
// f: n, then the sections asked for, in order: positions 2n, colours 4n, lifetimes n, weights n,
// velocities 2n, user data n.
LF_EXPORT float* GetParticlesDetails(LfHandle system, LfBool positions, LfBool colors, LfBool lifetimes,
                                     LfBool weights, LfBool velocities, LfBool userData);
LF_EXPORT float* GetSelectedParticlesDetails(LfHandle system, const std::int32_t* indices, LfBool positions,
                                             LfBool colors, LfBool lifetimes, LfBool weights, LfBool velocities,
                                             LfBool userData);
// i: n, then the indices of the particles inside the shape placed at (x, y) turned by `rotation`.
LF_EXPORT std::int32_t* GetParticlesInShape(LfHandle system, LfHandle shape, float x, float y, float rotation);
// f: n, then n x (particle, user data, body, fixture, normal x, normal y, weight).
LF_EXPORT float* GetParticleSystemBodyContacts(LfHandle system);
// i: n, then n x (particle A, particle B, user data A, user data B).
LF_EXPORT std::int32_t* GetParticleSystemContacts(LfHandle system);
LF_EXPORT std::int32_t CreateParticleInSystem(LfHandle system, std::int32_t flags, float x, float y, float velocityX,
                                              float velocityY, std::int32_t r, std::int32_t g, std::int32_t b,
                                              std::int32_t a, float lifetime);
LF_EXPORT void ApplyForceToSelectedParticles(LfHandle system, const std::int32_t* indices, float forceX, float forceY);
LF_EXPORT std::int32_t DestroyParticlesInShape(LfHandle system, LfHandle shape, float x, float y, float rotation,
                                               LfBool callDestructionListener);

// ---- Particle groups -------------------------------------------------------------------------------
LF_EXPORT LfHandle CreateParticleGroup(LfHandle system, std::int32_t particleFlags, std::int32_t groupFlags, float angle,
                                       float strength, float angularVelocity, float velocityX, float velocityY,
                                       LfHandle shape, std::int32_t r, std::int32_t g, std::int32_t b, std::int32_t a,
                                       float stride, float lifetime, std::int32_t userData);
// Merges group B into group A; B's handle then names the merged group.
LF_EXPORT void JoinParticleGroups(LfHandle system, LfHandle groupA, LfHandle groupB);
LF_EXPORT void DeleteParticlesInGroup(LfHandle group);
// f: x, y.
LF_EXPORT float* GetParticleGroupPosition(LfHandle group);
LF_EXPORT float* GetParticleGroupVelocity(LfHandle group);
