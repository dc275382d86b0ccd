/*
 * Builds native joints between the bodies of two game objects. Initialise checks that both objects
 * carry a body, remembers the manager and passes its native world handle to the kind's
 * Initialise2, which creates the joint, keeps the handle in ThingPtr and then applies motor, limit
 * or spring settings through that handle. Anchors come either from the joint object's position
 * relative to each body or from offset fields. The bodies' native handles must exist before this
 * runs, and a gear also needs its two source joints created first. Delete uses the remembered
 * manager to remove the native joint.
 */
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJoint.h"

#include <cmath>
#include <typeinfo>

#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPIJoint.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQBody.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQManager.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointDistance.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointFriction.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointGear.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointMouse.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointPrismatic.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointPulley.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointRevolute.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointRope.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointWeld.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointWheel.h"
#include "Platform/Log/Debug.h"
#include "Platform/Reflection/Reflect.h"

using Engine::Vector2;
using Engine::Vector3;

namespace {
// Pi / 180, so 90 degrees become about 1.5708 radians.
constexpr float kDegToRad = 0.017453292f;

// Gives 0 when the object is gone or has no AQBody. It does not check that the body itself has
// been created natively; it hands on whatever ThingPtr holds.
LfHandle BodyHandle(const Engine::Handle<Engine::GameObject>& go) {
  Engine::GameObject* g = go.Get();
  AQBody* b = g ? g->GetComponent<AQBody>() : nullptr;
  return b ? b->ThingPtr : 0;
}
}  // namespace

void AQJoint::Initialise(AQManager& manager) {
  Engine::GameObject* a = BodyA.Get();
  Engine::GameObject* b = BodyB.Get();
  // Without two bodies the joint is only reported: neither aqman nor ThingPtr is touched. The
  // Initialise2 overrides do not repeat this check.
  if (!a || !b || !a->GetComponent<AQBody>() || !b->GetComponent<AQBody>()) {
    Engine::Debug::LogError("This Joint must be assigned 2 Bodies to connect in order to be created");
    return;
  }
  // Kept for Delete, which needs the world handle again.
  aqman = &manager;
  Initialise2(manager.GetPtr());
}

// The native joint is deleted before the component, while ThingPtr can still be read. If the
// manager is already gone, 0 is passed as the world.
void AQJoint::Delete() {
  AQManager* m = aqman.Get();
  AQAPIJoint::DeleteJoint(m ? m->GetPtr() : 0, ThingPtr);
  Engine::Object::Destroy(this);
}

LfHandle AQJoint::HandleA() const { return BodyHandle(BodyA); }
LfHandle AQJoint::HandleB() const { return BodyHandle(BodyB); }

// The joint object marks the pivot, and each anchor is its offset from one body. With the joint at
// (3, 1) and bodies at (2, 1) and (5, 1), the anchors are (1, 0) and (-2, 0).
void AQJointRevolute::Initialise2(LfHandle world) {
  Vector3 j = JointPosition(), a = PositionA(), b = PositionB();
  ThingPtr = AQAPIJoint::CreateRevoluteJoint(world, HandleA(), HandleB(), j.x - a.x, j.y - a.y, j.x - b.x, j.y - b.y,
                                             CollideConnected);
  if (HasMotor) {
    AQAPIJoint::EnableRevoluteJointMotor(ThingPtr, true);
    AQAPIJoint::SetRevoluteJointMaxMotorTorque(ThingPtr, MaxMotorTorque);
    // The speed is passed on unchanged, unlike the limits below, which are converted from degrees.
    AQAPIJoint::SetRevoluteJointMotorSpeed(ThingPtr, MotorSpeed);
  }
  if (HasLimits) {
    AQAPIJoint::EnableRevoluteJointLimits(ThingPtr, true);
    // The limits are set in degrees while the native call gets radians: -45 and 45 become about
    // -0.785 and 0.785.
    AQAPIJoint::SetRevoluteJointLimits(ThingPtr, LowerLimit * kDegToRad, UpperLimit * kDegToRad);
  }
}

void AQJointDistance::Initialise2(LfHandle world) {
  // The joint's length is measured once, from where the bodies stand at creation: positions (0, 0)
  // and (3, 4) at equal z give 5. Place the bodies before initialising.
  float length = Vector3::Distance(PositionA(), PositionB());
  ThingPtr = AQAPIJoint::CreateDistanceJoint(world, HandleA(), HandleB(), BodyAAnchorOffset.x, BodyAAnchorOffset.y,
                                             BodyBAnchorOffset.x, BodyBAnchorOffset.y, length, CollideConnected);
  AQAPIJoint::SetDistanceJointDampingRatio(ThingPtr, Dampingratio);
  AQAPIJoint::SetDistanceJointFrequency(ThingPtr, FrequencyInHertz);
}

void AQJointFriction::Initialise2(LfHandle world) {
  // Both anchors are zero, so the friction acts at each body's own origin and the joint object's
  // position does not matter.
  ThingPtr = AQAPIJoint::CreateFrictionJoint(world, HandleA(), HandleB(), 0, 0, 0, 0, CollideConnected);
  AQAPIJoint::SetFrictionJointMaxForce(ThingPtr, MaximumForce);
  AQAPIJoint::SetFrictionJointMaxTorque(ThingPtr, MaximumTorque);
}

// Couples two joints that already exist, so both must have been initialised before the gear; their
// ThingPtr values are read here. The gear still needs its own BodyA and BodyB, which Initialise
// checks.
void AQJointGear::Initialise2(LfHandle world) {
  AQJoint* a = JointA.Get();
  AQJoint* b = JointB.Get();
  auto fits = [](AQJoint* j) {
    // The null test must come first, because typeid on a dereferenced null pointer throws. The
    // comparison is by exact type, so a class derived from either kind would not match.
    return j && (typeid(*j) == typeid(AQJointRevolute) || typeid(*j) == typeid(AQJointPrismatic));
  };
  if (!fits(a) || !fits(b)) {
    Engine::Debug::LogError(
        "This Gear Joint must be assigned 2 Other Joints in order to be created, also both joints need to be a type "
        "of either AQJointRevolute or AQJointPrismatic");
    return;
  }
  // The flag after each handle tells the native side whether that joint is revolute; false means
  // prismatic, as the check above leaves no other kind.
  ThingPtr = AQAPIJoint::CreateGearJoint(world, HandleA(), HandleB(), a->ThingPtr, typeid(*a) == typeid(AQJointRevolute),
                                         b->ThingPtr, typeid(*b) == typeid(AQJointRevolute), Ratio, CollideConnected);
}

void AQJointMouse::Initialise2(LfHandle world) {
  Vector3 b = PositionB();
  // The joint starts with its target on body B, so nothing is pulled until SetTarget moves it.
  // Collision between the bodies is fixed to true here, whatever CollideConnected says.
  ThingPtr = AQAPIJoint::CreateMouseJoint(world, HandleA(), HandleB(), b.x, b.y, true);
  AQAPIJoint::SetMouseJointMaxForce(ThingPtr, MaximumForce);
  AQAPIJoint::SetMouseJointDampingRatio(ThingPtr, DampingRatio);
  AQAPIJoint::SetMouseJointFrequency(ThingPtr, Frequency);
}

void AQJointMouse::SetTarget(Vector3 target) {
  // Targets within Accuracy of the joint object are ignored; with Accuracy 0.1, one that is 0.05
  // away sends nothing. The distance is taken from the object's position, not from the last target
  // sent, and a difference in z counts although only x and y are passed on.
  if (Vector3::Distance(JointPosition(), target) > Accuracy) AQAPIJoint::SetMouseJointTarget(ThingPtr, target.x, target.y);
}

void AQJointPrismatic::Initialise2(LfHandle world) {
  float angle = transform()->eulerAngles().z * kDegToRad;
  float c = std::cos(angle), s = std::sin(angle);
  // Turns the axis by the object's z rotation: (1, 0) at 90 degrees becomes (0, 1). Both parts are
  // computed from the old values before the assignment. The field then holds the turned axis, so
  // running this again on a rotated object would turn it further.
  Translation = {c * Translation.x - s * Translation.y, c * Translation.y + s * Translation.x};
  Vector3 j = JointPosition(), a = PositionA(), b = PositionB();
  ThingPtr = AQAPIJoint::CreatePrismaticJoint(world, HandleA(), HandleB(), j.x - a.x, j.y - a.y, j.x - b.x, j.y - b.y,
                                              Translation.x, Translation.y, CollideConnected);
  if (HasMotor) {
    AQAPIJoint::EnablePrismaticJointMotor(ThingPtr, true);
    AQAPIJoint::SetPrismaticJointMaxMotorForce(ThingPtr, MaxMotorForce);
    AQAPIJoint::SetPrismaticJointMotorSpeed(ThingPtr, MotorSpeed);
  }
  if (HasLimits) {
    AQAPIJoint::EnablePrismaticJointLimits(ThingPtr, true);
    // These limits are distances along the axis, so they need no degree conversion.
    AQAPIJoint::SetPrismaticJointLimits(ThingPtr, LowerLimit, UpperLimit);
  }
}

void AQJointPulley::Initialise2(LfHandle world) {
  Vector3 j = JointPosition(), a = PositionA(), b = PositionB();
  // The ground points are fixed in the world, placed relative to the joint object rather than to
  // the bodies.
  Vector3 groundA{j.x + BodyAGroundOffset.x, j.y + BodyAGroundOffset.y, j.z};
  Vector3 groundB{j.x + BodyBGroundOffset.x, j.y + BodyBGroundOffset.y, j.z};
  // Each rope length is the distance from a body to its ground point at creation. With the joint
  // at (0, 5), a ground offset of (-2, 0) and body A at (-2, 1), the ground point is (-2, 5) and
  // the length is 4 when z is equal.
  ThingPtr = AQAPIJoint::CreatePulleyJoint(world, HandleA(), HandleB(), groundA.x, groundA.y, groundB.x, groundB.y,
                                           BodyAAnchorOffset.x, BodyAAnchorOffset.y, BodyBAnchorOffset.x,
                                           BodyBAnchorOffset.y, ratio, Vector3::Distance(a, groundA),
                                           Vector3::Distance(b, groundB), CollideConnected);
}

void AQJointRope::Initialise2(LfHandle world) {
  // The maximum length comes straight from the setting and is not measured from the bodies, unlike
  // the length of a distance joint.
  ThingPtr = AQAPIJoint::CreateRopeJoint(world, HandleA(), HandleB(), BodyAAnchorOffset.x, BodyAAnchorOffset.y,
                                         BodyBAnchorOffset.x, BodyBAnchorOffset.y, MaximumLenght, CollideConnected);
}

void AQJointWeld::Initialise2(LfHandle world) {
  // Both anchors point at the same spot, the joint object's position, so the bodies are joined as
  // they stand at this moment; position them first.
  Vector3 j = JointPosition(), a = PositionA(), b = PositionB();
  ThingPtr = AQAPIJoint::CreateWeldJoint(world, HandleA(), HandleB(), j.x - a.x, j.y - a.y, j.x - b.x, j.y - b.y,
                                         CollideConnected);
}

void AQJointWheel::Initialise2(LfHandle world) {
  Vector3 j = JointPosition(), a = PositionA(), b = PositionB();
  // The axis is passed exactly as set. Rotating the joint object does not turn it, unlike the
  // prismatic joint's Translation.
  ThingPtr = AQAPIJoint::CreateWheelJoint(world, HandleA(), HandleB(), j.x - a.x, j.y - a.y, j.x - b.x, j.y - b.y,
                                          Axis.x, Axis.y, CollideConnected);
  // The spring is configured whether or not there is a motor; the native calls need the handle
  // just created.
  AQAPIJoint::SetWheelJointSpringFrequency(ThingPtr, SpringFrequency);
  AQAPIJoint::SetWheelJointSpringDampingRatio(ThingPtr, SpringDampingRatio);
  if (HasMotor) {
    AQAPIJoint::EnableWheelJointMotor(ThingPtr, true);
    AQAPIJoint::SetWheelJointMaxMotorTorque(ThingPtr, MaxMotorTorque);
    AQAPIJoint::SetWheelJointMotorSpeed(ThingPtr, MotorSpeed);
  }
}

// ---- Registration ----------------------------------------------------------------------------------

LUMEKO_REFLECT(AQJoint) {
  r.Name("AQJoint").Base<AQThing>();
  // Bodies are exposed as plain object pointers while the member stays a handle. Assigning one
  // does not rebuild a joint that already exists.
  r.Property("BodyA", [](const AQJoint& j) { return j.BodyA.Get(); },
             [](AQJoint& j, Engine::GameObject* g) { j.BodyA = g; });
  r.Property("BodyB", [](const AQJoint& j) { return j.BodyB.Get(); },
             [](AQJoint& j, Engine::GameObject* g) { j.BodyB = g; });
  r.Field("CollideConnected", &AQJoint::CollideConnected);
  r.Property("aqman", [](const AQJoint& j) { return j.aqman.Get(); });
  // A null manager is ignored, as Initialise takes a reference.
  r.Method("Initialise", [](AQJoint& j, AQManager* m) { if (m) j.Initialise(*m); });
  // Calling this directly skips the body check and leaves aqman unset, which Delete relies on;
  // Initialise is the normal way in.
  r.Method("Initialise2", &AQJoint::Initialise2);
}
LUMEKO_REFLECT(AQJointRevolute) {
  r.Name("AQJointRevolute").Base<AQJoint>();
  // Initialise2 reads these settings when it creates the joint; writing a field later does not by
  // itself reach the native one.
  r.Field("HasMotor", &AQJointRevolute::HasMotor);
  r.Field("MaxMotorTorque", &AQJointRevolute::MaxMotorTorque);
  r.Field("MotorSpeed", &AQJointRevolute::MotorSpeed);
  r.Field("HasLimits", &AQJointRevolute::HasLimits);
  r.Field("LowerLimit", &AQJointRevolute::LowerLimit);
  r.Field("UpperLimit", &AQJointRevolute::UpperLimit);
}
LUMEKO_REFLECT(AQJointDistance) {
  r.Name("AQJointDistance").Base<AQJoint>();
  r.Field("Dampingratio", &AQJointDistance::Dampingratio);
  r.Field("FrequencyInHertz", &AQJointDistance::FrequencyInHertz);
  r.Field("BodyAAnchorOffset", &AQJointDistance::BodyAAnchorOffset);
  r.Field("BodyBAnchorOffset", &AQJointDistance::BodyBAnchorOffset);
}
LUMEKO_REFLECT(AQJointFriction) {
  r.Name("AQJointFriction").Base<AQJoint>();
  r.Field("MaximumForce", &AQJointFriction::MaximumForce);
  r.Field("MaximumTorque", &AQJointFriction::MaximumTorque);
}
LUMEKO_REFLECT(AQJointGear) {
  r.Name("AQJointGear").Base<AQJoint>();
  // Accepts any AQJoint; whether the kind fits is only decided in Initialise2.
  r.Property("JointA", [](const AQJointGear& g) { return g.JointA.Get(); },
             [](AQJointGear& g, AQJoint* j) { g.JointA = j; });
  r.Property("JointB", [](const AQJointGear& g) { return g.JointB.Get(); },
             [](AQJointGear& g, AQJoint* j) { g.JointB = j; });
  r.Field("Ratio", &AQJointGear::Ratio);
}
LUMEKO_REFLECT(AQJointMouse) {
  r.Name("AQJointMouse").Base<AQJoint>();
  r.Field("MaximumForce", &AQJointMouse::MaximumForce);
  r.Field("DampingRatio", &AQJointMouse::DampingRatio);
  r.Field("Frequency", &AQJointMouse::Frequency);
  r.Field("Accuracy", &AQJointMouse::Accuracy);
  r.Method("SetTarget", &AQJointMouse::SetTarget);
}
LUMEKO_REFLECT(AQJointPrismatic) {
  r.Name("AQJointPrismatic").Base<AQJoint>();
  r.Field("HasMotor", &AQJointPrismatic::HasMotor);
  r.Field("MaxMotorForce", &AQJointPrismatic::MaxMotorForce);
  r.Field("MotorSpeed", &AQJointPrismatic::MotorSpeed);
  r.Field("HasLimits", &AQJointPrismatic::HasLimits);
  r.Field("LowerLimit", &AQJointPrismatic::LowerLimit);
  r.Field("UpperLimit", &AQJointPrismatic::UpperLimit);
  // After creation this reads back as the turned axis, not the value originally set.
  r.Field("Translation", &AQJointPrismatic::Translation);
  r.Field("Back", &AQJointPrismatic::Back);
  r.Field("Forward", &AQJointPrismatic::Forward);
  r.Field("BodyAStartPos", &AQJointPrismatic::BodyAStartPos);
}
LUMEKO_REFLECT(AQJointPulley) {
  r.Name("AQJointPulley").Base<AQJoint>();
  r.Field("ratio", &AQJointPulley::ratio);
  r.Field("BodyAGroundOffset", &AQJointPulley::BodyAGroundOffset);
  r.Field("BodyBGroundOffset", &AQJointPulley::BodyBGroundOffset);
  r.Field("BodyAAnchorOffset", &AQJointPulley::BodyAAnchorOffset);
  r.Field("BodyBAnchorOffset", &AQJointPulley::BodyBAnchorOffset);
}
LUMEKO_REFLECT(AQJointRope) {
  r.Name("AQJointRope").Base<AQJoint>();
  r.Field("BodyAAnchorOffset", &AQJointRope::BodyAAnchorOffset);
  r.Field("BodyBAnchorOffset", &AQJointRope::BodyBAnchorOffset);
  // The spelling is part of the registered name, so changing the string breaks scripts that look
  // the field up.
  r.Field("MaximumLenght", &AQJointRope::MaximumLenght);
}
LUMEKO_REFLECT(AQJointWeld) { r.Name("AQJointWeld").Base<AQJoint>(); }
LUMEKO_REFLECT(AQJointWheel) {
  r.Name("AQJointWheel").Base<AQJoint>();
  r.Field("SpringDampingRatio", &AQJointWheel::SpringDampingRatio);
  r.Field("SpringFrequency", &AQJointWheel::SpringFrequency);
  // Set it before Initialise, in the direction the native joint should receive.
  r.Field("Axis", &AQJointWheel::Axis);
  r.Field("HasMotor", &AQJointWheel::HasMotor);
  r.Field("MaxMotorTorque", &AQJointWheel::MaxMotorTorque);
  r.Field("MotorSpeed", &AQJointWheel::MotorSpeed);
}
