// The one function table of liquidfundll, opened by the first facade call, and the facades over it.
// A missing module or export fails the whole table (logged once); every call then gives 0 or the empty
// buffer of its layout, so scenes run on without physics instead of crashing.
#include <algorithm>
#include <cmath>

#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIBody.h"
#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIContacts.h"
#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIFixture.h"
#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIJoint.h"
#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIParticleGroups.h"
#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIParticleSystems.h"
#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIParticles.h"
#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIRaycast.h"
#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIShape.h"
#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIUtility.h"
#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIWorld.h"
#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPINative.h"
#include "Platform/Log/Debug.h"
#include "Platform/SharedLibrary/SharedLibrary.h"

namespace AQAPINative {

namespace {
// Carries physics calls to the native library through a table of function pointers and shields
// callers from null results. A facade asks Get for the table on every call, so a change made by
// Override takes effect at once, and no facade keeps a table of its own. Handles and numbers pass
// straight through, while script arrays that begin with their own count go through CountedArray
// first. When there is no table, buffer results come from Zeros or NoIndices, so a reader can take
// the leading count without a null test.
void LogFromModule(std::int32_t level, const char* message) {
  // Levels above 2 still count as errors, and 0 or a negative level falls through to the plain
  // log, so no message from the module is dropped.
  if (level >= 2) Engine::Debug::LogError(message);
  else if (level == 1) Engine::Debug::LogWarning(message);
  else Engine::Debug::Log(message);
}

// Borrowed, not owned: a table handed to Override must outlive every facade call made while it is
// set.
const Table* g_override = nullptr;
// Kept apart from the pointer because a null g_override already means "use the module", so absence
// needs its own flag.
bool g_missing = false;
}  // namespace

// Sets both values together, so one call fully replaces the state before it. Override(nullptr)
// also clears an earlier missing flag through the default argument.
void Override(const Table* table, bool missing) {
  g_override = table;
  g_missing = missing;
}

// The order decides the outcome: the missing flag beats an override table, and with either of them
// set Module is not called, so the library is not opened from here.
const Table* Get() {
  if (g_missing) return nullptr;
  return g_override ? g_override : Module();
}

// The function-local static is built at the first call and reused afterwards, so the binding is
// set up once for the process.
const Table* Module() {
  // The macro expands to one bind per listed export, so an entry added to LIQUIDFUN_FUNCTIONS is
  // both declared in Table and looked up here. The log hook is installed only after all of them
  // have bound, since SetLogHook is itself one of those pointers and would be unusable after a
  // failed lookup.
  static Engine::LazyLibrary<Table> library("libliquidfundll.so", [](Engine::SharedLibrary& l, Table& a) {
    LIQUIDFUN_FUNCTIONS(LUMEKO_LIBRARY_BIND)
    if (l.Ok()) a.SetLogHook(&LogFromModule);
  });
  return library.Get();
}

// Returns one shared buffer that grows but never shrinks. It starts with 8 floats, so the fixed
// layouts, which ask for 1 to 3, never resize it. A request for 12 replaces the storage, so read a
// result before asking for more and do not store the pointer.
const float* Zeros(std::size_t count) {
  static std::vector<float> zeros(8, 0.0f);
  if (zeros.size() < count) zeros.assign(count, 0.0f);
  return zeros.data();
}

// A single 0 reads as "count 0, no entries" in the integer layouts that begin with n. The array is
// static, so the pointer stays valid after the return.
const int* NoIndices() {
  static const int none[1] = {0};
  return none;
}

// The exports get a bare pointer without a length and have to rely on the count in element 0, so
// it is checked against the real size here. What the records contain is not examined.
bool CountedArray(const char* where, std::size_t size, float first, std::size_t stride) {
  // The empty test comes first, and isfinite rejects NaN and infinity before the count is used in
  // arithmetic. The sum is done in double so that a huge count cannot wrap around. With stride 2
  // and a count of 3, 1 + 3 * 2 = 7 elements are needed: a size of 7 passes and 6 is refused.
  // Surplus elements are accepted, and so is a count of 0.
  if (size == 0 || !std::isfinite(first) || first < 0 || first != std::floor(first) ||
      1 + static_cast<double>(first) * stride > static_cast<double>(size)) {
    Engine::Debug::LogError(std::string(where) + ": the array's count is negative or runs past its end");
    return false;
  }
  return true;
}

}  // namespace AQAPINative

using AQAPINative::Get;

// ---- World -----------------------------------------------------------------------------------------
LfHandle AQAPIWorld::CreateWorld(float gx, float gy) {
  // A handle of 0 stands for "nothing created". The caller gets no other sign, as this path does
  // not log.
  auto* t = Get();
  return t ? t->CreateWorld(gx, gy) : 0;
}
void AQAPIWorld::End(LfHandle world) {
  if (auto* t = Get()) t->End(world);
}
// Without a table the step is skipped and bodies keep their state; the caller is not told.
void AQAPIWorld::StepWithParticleIterations(LfHandle world, float dt, int vel, int pos, int part) {
  if (auto* t = Get()) t->StepWithParticleIterations(world, dt, vel, pos, part);
}
// Asks the module for an iteration count that suits the given gravity, radius and time step. The
// result has the type of the last argument of StepWithParticleIterations.
int AQAPIWorld::GetParticleIterations(float gravity, float radius, float dt) {
  auto* t = Get();
  return t ? t->GetParticleIterations(gravity, radius, dt) : 0;
}

// ---- Contacts --------------------------------------------------------------------------------------
LfHandle AQAPIContacts::SetContactListener(LfHandle world) {
  // Keep the returned handle: UpdateContactListener takes this recorder, not the world.
  auto* t = Get();
  return t ? t->SetContactListener(world) : 0;
}
const float* AQAPIContacts::UpdateContactListener(LfHandle recorder) {
  auto* t = Get();
  // Three zeros because this layout opens with three counts. With all of them 0, a reader walks no
  // records of any kind.
  return t ? t->UpdateContactListener(recorder) : AQAPINative::Zeros(3);
}

// ---- Bodies ----------------------------------------------------------------------------------------
LfHandle AQAPIBody::CreateBody(LfHandle world, int type, float x, float y, float angle, float linearDamping,
                               float angularDamping, bool allowSleep, bool fixedRotation, bool isBullet,
                               float gravityScale, int userData) {
  // The arguments go on in the declared order with no range checks. Several neighbours share a
  // type, so swapping two of them here would still compile.
  auto* t = Get();
  return t ? t->CreateBody(world, type, x, y, angle, linearDamping, angularDamping, allowSleep, fixedRotation, isBullet,
                           gravityScale, userData)
           : 0;
}
void AQAPIBody::DeleteBody(LfHandle world, LfHandle body) {
  if (auto* t = Get()) t->DeleteBody(world, body);
}
void AQAPIBody::ApplyForceToCentreOfBody(LfHandle body, float x, float y) {
  if (auto* t = Get()) t->ApplyForceToCentreOfBody(body, x, y);
}
void AQAPIBody::ApplyAngularImpulseToBody(LfHandle body, float impulse, bool awake) {
  if (auto* t = Get()) t->ApplyAngularImpulseToBody(body, impulse, awake);
}
void AQAPIBody::ApplyForceToBody(LfHandle body, float fx, float fy, float px, float py, bool wake) {
  if (auto* t = Get()) t->ApplyForceToBody(body, fx, fy, px, py, wake);
}
void AQAPIBody::ApplyLinearImpulseToBody(LfHandle body, float ix, float iy, float px, float py, bool wake) {
  if (auto* t = Get()) t->ApplyLinearImpulseToBody(body, ix, iy, px, py, wake);
}
void AQAPIBody::SetBodyTransform(LfHandle body, float x, float y, float angle) {
  if (auto* t = Get()) t->SetBodyTransform(body, x, y, angle);
}
// The result is a list of user data values given to CreateBody, not of body handles.
const int* AQAPIBody::GetBodyContacts(LfHandle body) {
  auto* t = Get();
  return t ? t->GetBodyContacts(body) : AQAPINative::NoIndices();
}
const float* AQAPIBody::GetAllBodyInfo(const std::vector<LfHandle>& bodies) {
  auto* t = Get();
  // This layout has no leading count, so the fallback must cover the whole request: 4 bodies need
  // 3 * 4 = 12 zeros, which read as poses at the origin with angle 0. The caller has to remember
  // how many handles it passed and in what order.
  return t ? t->GetAllBodyInfo(bodies.data(), static_cast<std::int32_t>(bodies.size()))
           : AQAPINative::Zeros(3 * bodies.size());
}
// Builds the list with one count call and then one call per fixture, copying the handles into a
// vector that the caller owns. A body with two fixtures gives {2, first, second}, so handles start
// at index 1.
std::vector<LfHandle> AQAPIBody::GetBodyFixturesList(LfHandle body) {
  auto* t = Get();
  std::vector<LfHandle> out;
  // Without a table n is 0, which also keeps the loop below from touching the null t. The result
  // is then {0}, never an empty vector.
  int n = t ? t->GetBodyFixturesCount(body) : 0;
  out.push_back(n);
  for (int i = 0; i < n; ++i) out.push_back(t->GetBodyFixture(body, i));
  return out;
}

// ---- Fixtures --------------------------------------------------------------------------------------
LfHandle AQAPIFixture::AddFixture(LfHandle body, int shapeType, LfHandle shape, float density, float friction,
                                  float restitution, bool isSensor, int userData) {
  // shapeType and shape are passed on side by side without being compared, so the caller must keep
  // the type in step with the call that made the shape.
  auto* t = Get();
  return t ? t->AddFixture(body, shapeType, shape, density, friction, restitution, isSensor, userData) : 0;
}
// The filter values are 16 bits wide, the group signed and the other two unsigned; a wider value
// from a caller is narrowed before it gets here.
void AQAPIFixture::SetFixtureFilterData(LfHandle fixture, std::int16_t group, std::uint16_t category,
                                        std::uint16_t mask) {
  if (auto* t = Get()) t->SetFixtureFilterData(fixture, group, category, mask);
}
void AQAPIFixture::DeleteFixture(LfHandle body, LfHandle fixture) {
  if (auto* t = Get()) t->DeleteFixture(body, fixture);
}

// ---- Shapes ----------------------------------------------------------------------------------------
LfHandle AQAPIShape::GetPolygonShapeDef(const std::vector<float>& v) {
  // The array is {n, x, y, x, y, ...}, so a triangle takes 7 floats.
  auto* t = Get();
  // The table is tested first, so a missing module does not also produce an array error. The empty
  // test must sit at the call because v[0] is read before CountedArray runs.
  if (!t || !AQAPINative::CountedArray("GetPolygonShapeDef", v.size(), v.empty() ? 0 : v[0], 2)) return 0;
  return t->GetPolygonShapeDef(v.data());
}
LfHandle AQAPIShape::GetCircleShapeDef(float radius, float x, float y) {
  auto* t = Get();
  return t ? t->GetCircleShapeDef(radius, x, y) : 0;
}
LfHandle AQAPIShape::GetEdgeShapeDef(float x1, float y1, float x2, float y2) {
  auto* t = Get();
  return t ? t->GetEdgeShapeDef(x1, y1, x2, y2) : 0;
}
// Uses the same {n, pairs} array as the polygon. isLoop travels separately, so nothing here adds
// or expects a repeated closing point.
LfHandle AQAPIShape::GetChainShapeDef(const std::vector<float>& v, bool isLoop) {
  auto* t = Get();
  if (!t || !AQAPINative::CountedArray("GetChainShapeDef", v.size(), v.empty() ? 0 : v[0], 2)) return 0;
  return t->GetChainShapeDef(v.data(), isLoop);
}
// Counterpart of the Get...ShapeDef calls, whose handles are not tracked here; releasing them is
// up to the caller.
void AQAPIShape::ReleaseShape(LfHandle shape) {
  if (auto* t = Get()) t->ReleaseShape(shape);
}
const float* AQAPIShape::GetPolyShapeCentroid(LfHandle shape) {
  auto* t = Get();
  return t ? t->GetPolyShapeCentroid(shape) : AQAPINative::Zeros(2);
}
// Copies the two floats out at once, so the caller holds a value that does not depend on the
// lifetime of the buffer behind GetPolyShapeCentroid.
Engine::Vector2 AQAPIShape::GetPolygonShapeCentroid(LfHandle shape) {
  const float* c = GetPolyShapeCentroid(shape);
  return {c[0], c[1]};
}

// ---- Joints ----------------------------------------------------------------------------------------
#define AQ_JOINT_SETTER(Name, Type)                       \
  void AQAPIJoint::Name(LfHandle joint, Type value) {     \
    if (auto* t = Get()) t->Name(joint, value);           \
  }
// Each line expands to a setter whose method, table entry and export share one name, so a
// misspelling fails to compile. The macro fits setters with a single value; those that take two
// are written out below.
AQ_JOINT_SETTER(EnableRevoluteJointMotor, bool)
AQ_JOINT_SETTER(SetRevoluteJointMaxMotorTorque, float)
AQ_JOINT_SETTER(SetRevoluteJointMotorSpeed, float)
AQ_JOINT_SETTER(EnableRevoluteJointLimits, bool)
AQ_JOINT_SETTER(SetDistanceJointDampingRatio, float)
AQ_JOINT_SETTER(SetDistanceJointFrequency, float)
AQ_JOINT_SETTER(SetFrictionJointMaxForce, float)
AQ_JOINT_SETTER(SetFrictionJointMaxTorque, float)
AQ_JOINT_SETTER(SetMouseJointMaxForce, float)
AQ_JOINT_SETTER(SetMouseJointDampingRatio, float)
AQ_JOINT_SETTER(SetMouseJointFrequency, float)
AQ_JOINT_SETTER(EnablePrismaticJointMotor, bool)
AQ_JOINT_SETTER(SetPrismaticJointMaxMotorForce, float)
AQ_JOINT_SETTER(SetPrismaticJointMotorSpeed, float)
AQ_JOINT_SETTER(EnablePrismaticJointLimits, bool)
AQ_JOINT_SETTER(SetWheelJointSpringFrequency, float)
AQ_JOINT_SETTER(SetWheelJointSpringDampingRatio, float)
AQ_JOINT_SETTER(EnableWheelJointMotor, bool)
AQ_JOINT_SETTER(SetWheelJointMaxMotorTorque, float)
AQ_JOINT_SETTER(SetWheelJointMotorSpeed, float)
#undef AQ_JOINT_SETTER

void AQAPIJoint::DeleteJoint(LfHandle world, LfHandle joint) {
  if (auto* t = Get()) t->DeleteJoint(world, joint);
}
// Both ends go in one call and are not compared here, so keeping lower at or below upper is the
// caller's part.
void AQAPIJoint::SetRevoluteJointLimits(LfHandle joint, float lower, float upper) {
  if (auto* t = Get()) t->SetRevoluteJointLimits(joint, lower, upper);
}
void AQAPIJoint::SetPrismaticJointLimits(LfHandle joint, float lower, float upper) {
  if (auto* t = Get()) t->SetPrismaticJointLimits(joint, lower, upper);
}
void AQAPIJoint::SetMouseJointTarget(LfHandle joint, float x, float y) {
  if (auto* t = Get()) t->SetMouseJointTarget(joint, x, y);
}
LfHandle AQAPIJoint::CreateRevoluteJoint(LfHandle w, LfHandle a, LfHandle b, float aax, float aay, float abx, float aby,
                                         bool cc) {
  auto* t = Get();
  return t ? t->CreateRevoluteJoint(w, a, b, aax, aay, abx, aby, cc) : 0;
}
LfHandle AQAPIJoint::CreateDistanceJoint(LfHandle w, LfHandle a, LfHandle b, float aax, float aay, float abx, float aby,
                                         float length, bool cc) {
  auto* t = Get();
  return t ? t->CreateDistanceJoint(w, a, b, aax, aay, abx, aby, length, cc) : 0;
}
LfHandle AQAPIJoint::CreateFrictionJoint(LfHandle w, LfHandle a, LfHandle b, float aax, float aay, float abx, float aby,
                                         bool cc) {
  auto* t = Get();
  return t ? t->CreateFrictionJoint(w, a, b, aax, aay, abx, aby, cc) : 0;
}
// The two flags tell the module the kind of each input joint, since a bare handle does not show
// it. Both joints must therefore exist before this call.
LfHandle AQAPIJoint::CreateGearJoint(LfHandle w, LfHandle a, LfHandle b, LfHandle ja, bool jaRev, LfHandle jb, bool jbRev,
                                     float ratio, bool cc) {
  auto* t = Get();
  return t ? t->CreateGearJoint(w, a, b, ja, jaRev, jb, jbRev, ratio, cc) : 0;
}
LfHandle AQAPIJoint::CreateMouseJoint(LfHandle w, LfHandle a, LfHandle b, float tx, float ty, bool cc) {
  auto* t = Get();
  return t ? t->CreateMouseJoint(w, a, b, tx, ty, cc) : 0;
}
LfHandle AQAPIJoint::CreatePrismaticJoint(LfHandle w, LfHandle a, LfHandle b, float aax, float aay, float abx, float aby,
                                          float axisX, float axisY, bool cc) {
  auto* t = Get();
  return t ? t->CreatePrismaticJoint(w, a, b, aax, aay, abx, aby, axisX, axisY, cc) : 0;
}
// The order is ground anchors, body anchors, ratio, then the two lengths. Eleven floats stand in a
// row, so the compiler cannot catch a swapped pair.
LfHandle AQAPIJoint::CreatePulleyJoint(LfHandle w, LfHandle a, LfHandle b, float gax, float gay, float gbx, float gby,
                                       float aax, float aay, float abx, float aby, float ratio, float la, float lb,
                                       bool cc) {
  auto* t = Get();
  return t ? t->CreatePulleyJoint(w, a, b, gax, gay, gbx, gby, aax, aay, abx, aby, ratio, la, lb, cc) : 0;
}
LfHandle AQAPIJoint::CreateRopeJoint(LfHandle w, LfHandle a, LfHandle b, float aax, float aay, float abx, float aby,
                                     float maxLength, bool cc) {
  auto* t = Get();
  return t ? t->CreateRopeJoint(w, a, b, aax, aay, abx, aby, maxLength, cc) : 0;
}
LfHandle AQAPIJoint::CreateWeldJoint(LfHandle w, LfHandle a, LfHandle b, float aax, float aay, float abx, float aby,
                                     bool cc) {
  auto* t = Get();
  return t ? t->CreateWeldJoint(w, a, b, aax, aay, abx, aby, cc) : 0;
}
LfHandle AQAPIJoint::CreateWheelJoint(LfHandle w, LfHandle a, LfHandle b, float aax, float aay, float abx, float aby,
                                      float axisX, float axisY, bool cc) {
  auto* t = Get();
  return t ? t->CreateWheelJoint(w, a, b, aax, aay, abx, aby, axisX, axisY, cc) : 0;
}

// ---- Ray casts and utility -------------------------------------------------------------------------
const float* AQAPIRaycast::RaycastWorld(LfHandle world, float x1, float y1, float x2, float y2, int mode,
                                        bool queryParticles) {
  auto* t = Get();
  // Gives two zero floats when there is no table, the empty result of this layout.
  return t ? t->RaycastWorld(world, x1, y1, x2, y2, mode, queryParticles) : AQAPINative::Zeros(2);
}

// Answers for whatever Get selects: true with an override table even if the module cannot be
// opened, false while the missing flag is set. Asking may itself open the library.
bool AQAPIUtility::IsAvailable() { return Get() != nullptr; }

// ---- Particle systems ------------------------------------------------------------------------------
LfHandle AQAPIParticleSystems::CreateParticleSystem(LfHandle world, float radius, float damping, float gravityScale,
                                                    int index) {
  // index is a number chosen by the caller, and SetParticleSystemIndex can change it later; the
  // returned handle is what the other calls take.
  auto* t = Get();
  return t ? t->CreateParticleSystem(world, radius, damping, gravityScale, index) : 0;
}
void AQAPIParticleSystems::SetDestructionByAge(LfHandle s, bool enable) {
  if (auto* t = Get()) t->SetDestructionByAge(s, enable);
}
void AQAPIParticleSystems::SetMaxParticleCount(LfHandle s, int count) {
  if (auto* t = Get()) t->SetMaxParticleCount(s, count);
}
void AQAPIParticleSystems::SetParticleSystemIndex(LfHandle s, int index) {
  if (auto* t = Get()) t->SetParticleSystemIndex(s, index);
}
int AQAPIParticleSystems::GetNumberOfParticles(LfHandle s) {
  auto* t = Get();
  return t ? t->GetNumberOfParticles(s) : 0;
}
const float* AQAPIParticleSystems::GetParticleSystemBodyContacts(LfHandle s) {
  auto* t = Get();
  // One float is enough, as a leading count of 0 says that no 7-value records follow.
  return t ? t->GetParticleSystemBodyContacts(s) : AQAPINative::Zeros(1);
}
const int* AQAPIParticleSystems::GetParticleSystemContacts(LfHandle s) {
  auto* t = Get();
  return t ? t->GetParticleSystemContacts(s) : AQAPINative::NoIndices();
}

// ---- Particles -------------------------------------------------------------------------------------
namespace {
// Adapts CountedArray to {n, index, index, ...}, where a record is one int. {3, 4, 8, 9} needs 1 +
// 3 = 4 elements and passes, while {3, 4, 8} is refused. Whether the indices name existing
// particles is not checked.
bool Indices(const char* where, const std::vector<int>& v) {
  return AQAPINative::CountedArray(where, v.size(), v.empty() ? 0.0f : static_cast<float>(v[0]), 1);
}
}  // namespace

const float* AQAPIParticles::GetParticlesDetails(LfHandle s, bool pos, bool col, bool life, bool weight, bool vel,
                                                 bool user) {
  // The six switches choose which details the module writes, so a reader must use the same set to
  // find its way through the buffer.
  auto* t = Get();
  return t ? t->GetParticlesDetails(s, pos, col, life, weight, vel, user) : AQAPINative::Zeros(1);
}
const float* AQAPIParticles::GetSelectedParticlesDetails(LfHandle s, const std::vector<int>& indices, bool pos,
                                                         bool col, bool life, bool weight, bool vel, bool user) {
  auto* t = Get();
  // A missing table and a refused list both look like "no particles" to the caller; only the
  // refused list is logged.
  if (!t || !Indices("GetSelectedParticlesDetails", indices)) return AQAPINative::Zeros(1);
  return t->GetSelectedParticlesDetails(s, indices.data(), pos, col, life, weight, vel, user);
}
const int* AQAPIParticles::GetParticlesInShape(LfHandle s, LfHandle shape, float x, float y, float rotation) {
  auto* t = Get();
  return t ? t->GetParticlesInShape(s, shape, x, y, rotation) : AQAPINative::NoIndices();
}
// Returns a plain int and not a handle, unlike CreateParticleGroup. Colour channels are ints and
// are passed on without clamping.
int AQAPIParticles::CreateParticleInSystem(LfHandle s, int flags, float x, float y, float vx, float vy, int r, int g,
                                           int b, int a, float lifetime) {
  auto* t = Get();
  return t ? t->CreateParticleInSystem(s, flags, x, y, vx, vy, r, g, b, a, lifetime) : 0;
}
void AQAPIParticles::ApplyForceToSelectedParticles(LfHandle s, const std::vector<int>& indices, float fx, float fy) {
  auto* t = Get();
  // Testing t first keeps a missing module quiet; a bad list is logged and no force is applied at
  // all, not even to its leading entries.
  if (t && Indices("ApplyForceToSelectedParticles", indices)) t->ApplyForceToSelectedParticles(s, indices.data(), fx, fy);
}
int AQAPIParticles::DestroyParticlesInShape(LfHandle s, LfHandle shape, float x, float y, float rotation, bool call) {
  auto* t = Get();
  return t ? t->DestroyParticlesInShape(s, shape, x, y, rotation, call) : 0;
}

// ---- Particle groups -------------------------------------------------------------------------------
LfHandle AQAPIParticleGroups::CreateParticleGroup(LfHandle s, int pflags, int gflags, float angle, float strength,
                                                  float angularVelocity, float vx, float vy, LfHandle shape, int r,
                                                  int g, int b, int a, float stride, float lifetime, int userData) {
  // The shape handle must come from AQAPIShape beforehand, and it is not released here.
  auto* t = Get();
  return t ? t->CreateParticleGroup(s, pflags, gflags, angle, strength, angularVelocity, vx, vy, shape, r, g, b, a,
                                    stride, lifetime, userData)
           : 0;
}
// The order of the groups matters: LiquidFun merges the second into the first and destroys the
// second, so b must not be used afterwards.
void AQAPIParticleGroups::JoinParticleGroups(LfHandle s, LfHandle a, LfHandle b) {
  if (auto* t = Get()) t->JoinParticleGroups(s, a, b);
}
void AQAPIParticleGroups::DeleteParticlesInGroup(LfHandle group) {
  if (auto* t = Get()) t->DeleteParticlesInGroup(group);
}
const float* AQAPIParticleGroups::GetParticleGroupPosition(LfHandle group) {
  auto* t = Get();
  // Two zeros match the x, y layout, which has no count, so a missing module looks like a group at
  // the origin.
  return t ? t->GetParticleGroupPosition(group) : AQAPINative::Zeros(2);
}
const float* AQAPIParticleGroups::GetParticleGroupVelocity(LfHandle group) {
  auto* t = Get();
  return t ? t->GetParticleGroupVelocity(group) : AQAPINative::Zeros(2);
}
