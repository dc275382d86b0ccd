// Joints over Box2D 2.4.1: frequencies and damping ratios kept and turned into stiffness and damping at
// each setter, the rope as a distance joint with a maximum length, gear joints tied to their partners.
#include <limits>

#include "Platform/NativePhysics/Module.h"

namespace Engine::NativePhysics {
namespace {

// Creates, tunes and deletes the joints that tie two bodies of one world together, behind flat C
// calls that take handles. A create call resolves its handles with Bodies, checks its numbers,
// fills a Box2D definition and passes it to Add, which makes the joint with its Joint record and
// returns a new handle. Setters start from the joint handle: As finds the record, checks the Box2D
// type and hands back the typed joint. Soft joints keep frequency and damping ratio in the record,
// and Soften rebuilds the spring from both whenever one changes. A refused create gives 0, and a
// refused setter leaves the joint as it was.
struct Pair {
  World* world = nullptr;
  Body* a = nullptr;
  Body* b = nullptr;
};

// The world and two distinct live bodies of it, or nothing (logged).
bool Bodies(const char* where, LfHandle world, LfHandle bodyA, LfHandle bodyB, Pair& out) {
  // All three lookups run before the test below, so one call reports every bad handle rather than
  // just the first.
  out.world = Lookup<World>(world, Kind::World, where);
  out.a = Lookup<Body>(bodyA, Kind::Body, where);
  out.b = Lookup<Body>(bodyB, Kind::Body, where);
  if (!out.world || !out.a || !out.b) return false;
  // Box2D asserts that a joint's two bodies differ, which would abort the process, so the case is
  // refused here.
  if (out.a == out.b) {
    Log(2, std::string(where) + ": a joint needs two distinct bodies");
    return false;
  }
  // A Box2D joint is linked into the joint lists of both bodies and of its world, so bodies of
  // different worlds must not be mixed.
  if (out.a->world != out.world || out.b->world != out.world) {
    Log(2, std::string(where) + ": a body is not in that world");
    return false;
  }
  return true;
}

// Makes the Box2D joint and its record together. The world's joints map owns the record, keyed by
// handle; Box2D and the handle table hold only its plain address, which stays the same when the
// unique_ptr is moved into the map.
LfHandle Add(World& w, b2JointDef& def) {
  auto j = std::make_unique<Joint>();
  j->world = &w;
  // Must be set before CreateJoint, because Box2D copies the user data out of the definition while
  // it builds the joint.
  def.userData.pointer = reinterpret_cast<std::uintptr_t>(j.get());
  j->joint = w.world->CreateJoint(&def);
  j->handle = Handles().Add(Kind::Joint, j.get());
  // Copied out first, since j is empty once it has been moved into the map.
  LfHandle h = j->handle;
  w.joints[h] = std::move(j);
  return h;
}

// The live joint of the wanted Box2D type, or null (logged).
template <class T>
T* As(LfHandle joint, b2JointType type, const char* where, Joint** record = nullptr) {
  Joint* j = Lookup<Joint>(joint, Kind::Joint, where);
  if (!j) return nullptr;
  // The static_cast below is unchecked, so this comparison is what keeps a handle to, say, a wheel
  // joint from being used as a revolute one.
  if (j->joint->GetType() != type) {
    Log(2, std::string(where) + ": the joint is of another kind");
    return nullptr;
  }
  if (record) *record = j;
  return static_cast<T*>(j->joint);
}

// The finite check has to come first: NaN < 0 is false, so a NaN would pass the sign test alone.
bool NonNegative(const char* where, float v) {
  if (!CheckFinite(where, v)) return false;
  if (v < 0) {
    Log(2, std::string(where) + ": a negative value");
    return false;
  }
  return true;
}

// Rebuilds stiffness and damping from the frequency and damping ratio in the record. At frequency
// 0 both stay 0, whatever the damping ratio.
void Soften(Joint& j) {
  float k = 0, d = 0;
  b2Joint* raw = j.joint;
  // Box2D scales by the reduced mass of the two bodies, or by the one non-zero mass if the other
  // body is static. Two bodies of mass 2 give 1; at 1 Hz and ratio 0.5 that makes k = (2 pi)^2,
  // about 39.5, and d = 2 * 0.5 * 2 pi, about 6.28. The masses are read now, so a later change of
  // mass does not reach the spring until a setter runs again.
  if (j.frequency > 0) b2LinearStiffness(k, d, j.frequency, j.dampingRatio, raw->GetBodyA(), raw->GetBodyB());
  switch (raw->GetType()) {
    case e_distanceJoint: {
      auto* dj = static_cast<b2DistanceJoint*>(raw);
      dj->SetStiffness(k);
      dj->SetDamping(d);
      // Rigid at frequency 0; a free spring around its rest length otherwise.
      if (j.frequency > 0) {
        // With minimum and maximum apart, Box2D solves the spring instead of a fixed length. It
        // raises the minimum of 0 to its small linear slop.
        dj->SetMaxLength(b2_maxFloat);
        dj->SetMinLength(0);
      } else {
        // Box2D clamps a new minimum to the current maximum and a new maximum to the current
        // minimum. Opening the maximum first lets the minimum reach restLength exactly; the
        // maximum then closes onto it, and equal limits make the joint rigid.
        dj->SetMaxLength(b2_maxFloat);
        dj->SetMinLength(j.restLength);
        dj->SetMaxLength(j.restLength);
      }
      break;
    }
    case e_mouseJoint: {
      auto* mj = static_cast<b2MouseJoint*>(raw);
      mj->SetStiffness(k);
      mj->SetDamping(d);
      break;
    }
    case e_wheelJoint: {
      // Stiffness 0 switches the wheel's spring off, so the body then slides freely along the
      // axis.
      auto* wj = static_cast<b2WheelJoint*>(raw);
      wj->SetStiffness(k);
      wj->SetDamping(d);
      break;
    }
    default: break;
  }
}

// Scales the axis to length 1 in the caller's own variables, so the create call goes on with the
// unit axis: (3, 4) has length 5 and becomes (0.6, 0.8). A length of b2_epsilon or less is
// refused, as it gives no usable direction.
bool Axis(const char* where, float& x, float& y) {
  if (!CheckFinite(where, x, y)) return false;
  float len = std::sqrt(x * x + y * y);
  if (!(len > b2_epsilon)) {
    Log(2, std::string(where) + ": an axis of no length");
    return false;
  }
  x /= len;
  y /= len;
  return true;
}

// The bodies, local anchors and collide flag every joint definition starts with.
template <class D>
void Anchored(D& def, const Pair& p, float ax, float ay, float bx, float by, LfBool collideConnected) {
  def.bodyA = p.a->body;
  def.bodyB = p.b->body;
  def.localAnchorA.Set(ax, ay);
  def.localAnchorB.Set(bx, by);
  def.collideConnected = collideConnected != 0;
}

// Revolute and prismatic joints share their motor and limit setters.
template <class T>
void EnableMotorOf(LfHandle joint, b2JointType type, const char* where, LfBool enable) {
  if (auto* j = As<T>(joint, type, where)) j->EnableMotor(enable != 0);
}
template <class T>
void MotorSpeedOf(LfHandle joint, b2JointType type, const char* where, float speed) {
  if (auto* j = As<T>(joint, type, where))
    if (CheckFinite(where, speed)) j->SetMotorSpeed(speed);
}
template <class T>
void EnableLimitOf(LfHandle joint, b2JointType type, const char* where, LfBool enable) {
  if (auto* j = As<T>(joint, type, where)) j->EnableLimit(enable != 0);
}
template <class T>
void LimitsOf(LfHandle joint, b2JointType type, const char* where, float lower, float upper) {
  auto* j = As<T>(joint, type, where);
  if (!j || !CheckFinite(where, lower, upper)) return;
  // Box2D asserts that lower <= upper. Equal limits are allowed and hold the joint at that one
  // value.
  if (lower > upper) {
    Log(2, std::string(where) + ": the lower limit is above the upper one");
    return;
  }
  j->SetLimits(lower, upper);
}

// Frequency or damping ratio of a soft joint: kept, then stiffness and damping made from both.
void Softness(LfHandle joint, b2JointType type, const char* where, float value, float Joint::*field) {
  Joint* j = nullptr;
  // Both checks come before the store, so a refused value never stays in the record to spoil a
  // later Soften.
  if (!As<b2Joint>(joint, type, where, &j) || !NonNegative(where, value)) return;
  // The member pointer picks frequency or dampingRatio. As the other one is kept, the two setters
  // can be called in either order with the same result.
  j->*field = value;
  Soften(*j);
}

}  // namespace
}  // namespace Engine::NativePhysics

using namespace Engine::NativePhysics;

LF_EXPORT void DeleteJoint(LfHandle world, LfHandle joint) {
  World* w = Lookup<World>(world, Kind::World, "DeleteJoint");
  Joint* j = Lookup<Joint>(joint, Kind::Joint, "DeleteJoint");
  if (!w || !j) return;
  // Both handles may be live and still not belong together; the joint must be removed through the
  // world whose map owns its record.
  if (j->world != w) {
    Log(2, "DeleteJoint: the joint is not in that world");
    return;
  }
  DestroyJoint(*w, j);
}

LF_EXPORT LfHandle CreateRevoluteJoint(LfHandle world, LfHandle bodyA, LfHandle bodyB, float anchorAX, float anchorAY,
                                       float anchorBX, float anchorBY, LfBool collideConnected) {
  Pair p;
  if (!Bodies("CreateRevoluteJoint", world, bodyA, bodyB, p) ||
      !CheckFinite("CreateRevoluteJoint", anchorAX, anchorAY, anchorBX, anchorBY))
    return 0;
  b2RevoluteJointDef def;
  Anchored(def, p, anchorAX, anchorAY, anchorBX, anchorBY, collideConnected);
  // Takes the present relative angle as the joint's zero, so limits count from the pose at
  // creation. With A at 0.5 and B at 1.25 the reference is 0.75, and the joint angle starts at 0.
  def.referenceAngle = p.b->body->GetAngle() - p.a->body->GetAngle();
  return Add(*p.world, def);
}

// A new joint has a maximum motor torque of 0, so enabling the motor moves nothing until a torque
// and a speed are set too.
LF_EXPORT void EnableRevoluteJointMotor(LfHandle joint, LfBool enable) {
  EnableMotorOf<b2RevoluteJoint>(joint, e_revoluteJoint, "EnableRevoluteJointMotor", enable);
}
LF_EXPORT void SetRevoluteJointMaxMotorTorque(LfHandle joint, float torque) {
  if (auto* j = As<b2RevoluteJoint>(joint, e_revoluteJoint, "SetRevoluteJointMaxMotorTorque"))
    if (CheckFinite("SetRevoluteJointMaxMotorTorque", torque)) j->SetMaxMotorTorque(torque);
}
LF_EXPORT void SetRevoluteJointMotorSpeed(LfHandle joint, float speed) {
  MotorSpeedOf<b2RevoluteJoint>(joint, e_revoluteJoint, "SetRevoluteJointMotorSpeed", speed);
}
// The limits of a new joint are 0 and 0, so enabling them before setting a range holds the joint
// at its creation angle.
LF_EXPORT void EnableRevoluteJointLimits(LfHandle joint, LfBool enable) {
  EnableLimitOf<b2RevoluteJoint>(joint, e_revoluteJoint, "EnableRevoluteJointLimits", enable);
}
LF_EXPORT void SetRevoluteJointLimits(LfHandle joint, float lower, float upper) {
  LimitsOf<b2RevoluteJoint>(joint, e_revoluteJoint, "SetRevoluteJointLimits", lower, upper);
}

LF_EXPORT LfHandle CreateDistanceJoint(LfHandle world, LfHandle bodyA, LfHandle bodyB, float anchorAX, float anchorAY,
                                       float anchorBX, float anchorBY, float length, LfBool collideConnected) {
  Pair p;
  if (!Bodies("CreateDistanceJoint", world, bodyA, bodyB, p) ||
      !CheckFinite("CreateDistanceJoint", anchorAX, anchorAY, anchorBX, anchorBY, length))
    return 0;
  if (length < 0) {
    Log(2, "CreateDistanceJoint: negative length");
    return 0;
  }
  b2DistanceJointDef def;
  Anchored(def, p, anchorAX, anchorAY, anchorBX, anchorBY, collideConnected);
  // Equal length, minimum and maximum make the joint rigid from the start; a frequency above 0
  // later turns it into a spring.
  def.length = length;
  def.minLength = length;
  def.maxLength = length;
  LfHandle h = Add(*p.world, def);
  Joint& j = *p.world->joints[h];
  // Read back rather than taken from the argument, because Box2D raises very short lengths to its
  // linear slop: a length of 0 is kept as that small positive value. Soften returns to this length
  // when the frequency goes back to 0.
  j.restLength = static_cast<b2DistanceJoint*>(j.joint)->GetLength();
  return h;
}

LF_EXPORT void SetDistanceJointDampingRatio(LfHandle joint, float ratio) {
  Softness(joint, e_distanceJoint, "SetDistanceJointDampingRatio", ratio, &Joint::dampingRatio);
}
LF_EXPORT void SetDistanceJointFrequency(LfHandle joint, float hertz) {
  Softness(joint, e_distanceJoint, "SetDistanceJointFrequency", hertz, &Joint::frequency);
}

LF_EXPORT LfHandle CreateFrictionJoint(LfHandle world, LfHandle bodyA, LfHandle bodyB, float anchorAX, float anchorAY,
                                       float anchorBX, float anchorBY, LfBool collideConnected) {
  Pair p;
  if (!Bodies("CreateFrictionJoint", world, bodyA, bodyB, p) ||
      !CheckFinite("CreateFrictionJoint", anchorAX, anchorAY, anchorBX, anchorBY))
    return 0;
  b2FrictionJointDef def;
  Anchored(def, p, anchorAX, anchorAY, anchorBX, anchorBY, collideConnected);
  // Box2D's default maximum force and torque are 0, so the new joint resists nothing until the two
  // setters below are used.
  return Add(*p.world, def);
}
LF_EXPORT void SetFrictionJointMaxForce(LfHandle joint, float force) {
  // Box2D asserts on a negative or non-finite friction limit, hence NonNegative rather than the
  // plain finite check.
  if (auto* j = As<b2FrictionJoint>(joint, e_frictionJoint, "SetFrictionJointMaxForce"))
    if (NonNegative("SetFrictionJointMaxForce", force)) j->SetMaxForce(force);
}
LF_EXPORT void SetFrictionJointMaxTorque(LfHandle joint, float torque) {
  if (auto* j = As<b2FrictionJoint>(joint, e_frictionJoint, "SetFrictionJointMaxTorque"))
    if (NonNegative("SetFrictionJointMaxTorque", torque)) j->SetMaxTorque(torque);
}

// Couples two existing joints so that coordinate A + ratio * coordinate B stays constant, a
// coordinate being an angle or a translation. With ratio 2, joint B turning by 1 makes joint A
// turn by -2. The bodyA and bodyB arguments are only validated; the gear acts on the second bodies
// of the partner joints.
LF_EXPORT LfHandle CreateGearJoint(LfHandle world, LfHandle bodyA, LfHandle bodyB, LfHandle jointA, LfBool jointAIsRevolute,
                                   LfHandle jointB, LfBool jointBIsRevolute, float ratio, LfBool collideConnected) {
  Pair p;
  if (!Bodies("CreateGearJoint", world, bodyA, bodyB, p) || !CheckFinite("CreateGearJoint", ratio)) return 0;
  Joint* parts[2] = {Lookup<Joint>(jointA, Kind::Joint, "CreateGearJoint"),
                     Lookup<Joint>(jointB, Kind::Joint, "CreateGearJoint")};
  const bool revolute[2] = {jointAIsRevolute != 0, jointBIsRevolute != 0};
  for (int i = 0; i < 2; ++i) {
    if (!parts[i]) return 0;
    b2JointType t = parts[i]->joint->GetType();
    // Box2D asserts on other partner types. The caller's flag must also agree with the real type,
    // so a prismatic joint flagged as revolute is refused.
    if (parts[i]->world != p.world || (t != e_revoluteJoint && t != e_prismaticJoint) ||
        (t == e_revoluteJoint) != revolute[i]) {
      Log(2, "CreateGearJoint: a partner must be a revolute or prismatic joint of that world, as flagged");
      return 0;
    }
  }
  // The second bodies become the gear's own two bodies, which Box2D requires to differ. Comparing
  // joints alone would miss two separate joints that move the same body.
  if (parts[0] == parts[1] || parts[0]->joint->GetBodyB() == parts[1]->joint->GetBodyB()) {
    Log(2, "CreateGearJoint: the two joints must move two distinct bodies");
    return 0;
  }
  b2GearJointDef def;
  // Box2D takes the gear's bodies from the joints (their second bodies).
  def.bodyA = parts[0]->joint->GetBodyB();
  def.bodyB = parts[1]->joint->GetBodyB();
  def.joint1 = parts[0]->joint;
  def.joint2 = parts[1]->joint;
  def.ratio = ratio;
  def.collideConnected = collideConnected != 0;
  LfHandle h = Add(*p.world, def);
  Joint* g = p.world->joints[h].get();
  for (int i = 0; i < 2; ++i) {
    // Box2D's gear keeps raw pointers to both partner joints, so it must be destroyed before
    // either of them. The links run both ways, so the gear can be found from a partner and the
    // partners from the gear.
    g->partners[i] = parts[i];
    parts[i]->gears.push_back(g);
  }
  return h;
}

LF_EXPORT LfHandle CreateMouseJoint(LfHandle world, LfHandle bodyA, LfHandle bodyB, float targetX, float targetY,
                                    LfBool collideConnected) {
  Pair p;
  if (!Bodies("CreateMouseJoint", world, bodyA, bodyB, p) || !CheckFinite("CreateMouseJoint", targetX, targetY))
    return 0;
  b2MouseJointDef def;
  def.bodyA = p.a->body;
  def.bodyB = p.b->body;
  // The target is in world coordinates and sets the grab point too: Box2D fixes the spot of body B
  // lying under it at creation and pulls that spot to later targets.
  def.target.Set(targetX, targetY);
  def.collideConnected = collideConnected != 0;
  // The maximum force starts at 0, so the joint pulls nothing until SetMouseJointMaxForce is
  // called.
  return Add(*p.world, def);
}
LF_EXPORT void SetMouseJointMaxForce(LfHandle joint, float force) {
  if (auto* j = As<b2MouseJoint>(joint, e_mouseJoint, "SetMouseJointMaxForce"))
    if (NonNegative("SetMouseJointMaxForce", force)) j->SetMaxForce(force);
}
LF_EXPORT void SetMouseJointDampingRatio(LfHandle joint, float ratio) {
  Softness(joint, e_mouseJoint, "SetMouseJointDampingRatio", ratio, &Joint::dampingRatio);
}
LF_EXPORT void SetMouseJointFrequency(LfHandle joint, float hertz) {
  Softness(joint, e_mouseJoint, "SetMouseJointFrequency", hertz, &Joint::frequency);
}
LF_EXPORT void SetMouseJointTarget(LfHandle joint, float x, float y) {
  // Box2D wakes body B when the target really changes, so a sleeping body follows it.
  if (auto* j = As<b2MouseJoint>(joint, e_mouseJoint, "SetMouseJointTarget"))
    if (CheckFinite("SetMouseJointTarget", x, y)) j->SetTarget(b2Vec2(x, y));
}

LF_EXPORT LfHandle CreatePrismaticJoint(LfHandle world, LfHandle bodyA, LfHandle bodyB, float anchorAX, float anchorAY,
                                        float anchorBX, float anchorBY, float axisX, float axisY,
                                        LfBool collideConnected) {
  Pair p;
  if (!Bodies("CreatePrismaticJoint", world, bodyA, bodyB, p) ||
      !CheckFinite("CreatePrismaticJoint", anchorAX, anchorAY, anchorBX, anchorBY) ||
      !Axis("CreatePrismaticJoint", axisX, axisY))
    return 0;
  b2PrismaticJointDef def;
  Anchored(def, p, anchorAX, anchorAY, anchorBX, anchorBY, collideConnected);
  def.localAxisA.Set(axisX, axisY);
  // A prismatic joint locks relative rotation, so the present angle is recorded; otherwise the
  // solver would twist the bodies until their angles matched.
  def.referenceAngle = p.b->body->GetAngle() - p.a->body->GetAngle();
  return Add(*p.world, def);
}
LF_EXPORT void EnablePrismaticJointMotor(LfHandle joint, LfBool enable) {
  EnableMotorOf<b2PrismaticJoint>(joint, e_prismaticJoint, "EnablePrismaticJointMotor", enable);
}
LF_EXPORT void SetPrismaticJointMaxMotorForce(LfHandle joint, float force) {
  if (auto* j = As<b2PrismaticJoint>(joint, e_prismaticJoint, "SetPrismaticJointMaxMotorForce"))
    if (CheckFinite("SetPrismaticJointMaxMotorForce", force)) j->SetMaxMotorForce(force);
}
LF_EXPORT void SetPrismaticJointMotorSpeed(LfHandle joint, float speed) {
  MotorSpeedOf<b2PrismaticJoint>(joint, e_prismaticJoint, "SetPrismaticJointMotorSpeed", speed);
}
// The range is a translation along the axis and starts as 0 to 0, so enabling it before setting
// limits pins the slide.
LF_EXPORT void EnablePrismaticJointLimits(LfHandle joint, LfBool enable) {
  EnableLimitOf<b2PrismaticJoint>(joint, e_prismaticJoint, "EnablePrismaticJointLimits", enable);
}
LF_EXPORT void SetPrismaticJointLimits(LfHandle joint, float lower, float upper) {
  LimitsOf<b2PrismaticJoint>(joint, e_prismaticJoint, "SetPrismaticJointLimits", lower, upper);
}

LF_EXPORT LfHandle CreatePulleyJoint(LfHandle world, LfHandle bodyA, LfHandle bodyB, float groundAX, float groundAY,
                                     float groundBX, float groundBY, float anchorAX, float anchorAY, float anchorBX,
                                     float anchorBY, float ratio, float lengthA, float lengthB, LfBool collideConnected) {
  Pair p;
  if (!Bodies("CreatePulleyJoint", world, bodyA, bodyB, p) ||
      !CheckFinite("CreatePulleyJoint", groundAX, groundAY, groundBX, groundBY, anchorAX, anchorAY, anchorBX, anchorBY,
                   ratio, lengthA, lengthB))
    return 0;
  // Box2D asserts on a ratio of 0, which would also drop body B out of the pulley's length sum.
  if (ratio == 0 || lengthA < 0 || lengthB < 0) {
    Log(2, "CreatePulleyJoint: a ratio of 0 or a negative length");
    return 0;
  }
  b2PulleyJointDef def;
  def.bodyA = p.a->body;
  def.bodyB = p.b->body;
  // Ground anchors are world points, while the two anchors below are local to their bodies.
  def.groundAnchorA.Set(groundAX, groundAY);
  def.groundAnchorB.Set(groundBX, groundBY);
  def.localAnchorA.Set(anchorAX, anchorAY);
  def.localAnchorB.Set(anchorBX, anchorBY);
  def.ratio = ratio;
  // These lengths fix the constant the joint keeps, lengthA + ratio * lengthB: 3 and 4 with ratio
  // 2 give 11, so side A grows by 2 when side B shrinks by 1.
  def.lengthA = lengthA;
  def.lengthB = lengthB;
  def.collideConnected = collideConnected != 0;
  return Add(*p.world, def);
}

LF_EXPORT LfHandle CreateRopeJoint(LfHandle world, LfHandle bodyA, LfHandle bodyB, float anchorAX, float anchorAY,
                                   float anchorBX, float anchorBY, float maxLength, LfBool collideConnected) {
  Pair p;
  if (!Bodies("CreateRopeJoint", world, bodyA, bodyB, p) ||
      !CheckFinite("CreateRopeJoint", anchorAX, anchorAY, anchorBX, anchorBY, maxLength))
    return 0;
  if (maxLength < 0) {
    Log(2, "CreateRopeJoint: negative length");
    return 0;
  }
  // Box2D 2.4 has no rope joint: a distance joint that only stops the bodies parting beyond the length.
  b2DistanceJointDef def;
  Anchored(def, p, anchorAX, anchorAY, anchorBX, anchorBY, collideConnected);
  def.length = maxLength;
  // The gap between minimum and maximum, with the default stiffness of 0, leaves the bodies free
  // inside that range; only the upper limit pulls.
  def.minLength = 0;
  def.maxLength = maxLength;
  return Add(*p.world, def);
}

LF_EXPORT LfHandle CreateWeldJoint(LfHandle world, LfHandle bodyA, LfHandle bodyB, float anchorAX, float anchorAY,
                                   float anchorBX, float anchorBY, LfBool collideConnected) {
  Pair p;
  if (!Bodies("CreateWeldJoint", world, bodyA, bodyB, p) ||
      !CheckFinite("CreateWeldJoint", anchorAX, anchorAY, anchorBX, anchorBY))
    return 0;
  b2WeldJointDef def;
  Anchored(def, p, anchorAX, anchorAY, anchorBX, anchorBY, collideConnected);
  // The weld holds this relative angle, so the bodies stay as they are now instead of being turned
  // to equal angles.
  def.referenceAngle = p.b->body->GetAngle() - p.a->body->GetAngle();
  return Add(*p.world, def);
}

LF_EXPORT LfHandle CreateWheelJoint(LfHandle world, LfHandle bodyA, LfHandle bodyB, float anchorAX, float anchorAY,
                                    float anchorBX, float anchorBY, float axisX, float axisY, LfBool collideConnected) {
  Pair p;
  if (!Bodies("CreateWheelJoint", world, bodyA, bodyB, p) ||
      !CheckFinite("CreateWheelJoint", anchorAX, anchorAY, anchorBX, anchorBY) ||
      !Axis("CreateWheelJoint", axisX, axisY))
    return 0;
  b2WheelJointDef def;
  Anchored(def, p, anchorAX, anchorAY, anchorBX, anchorBY, collideConnected);
  // Box2D uses a wheel axis as given, without normalising it, so the scaling done by Axis matters
  // here.
  def.localAxisA.Set(axisX, axisY);
  // The spring starts with stiffness 0; the suspension begins to carry load once a frequency above
  // 0 is set.
  return Add(*p.world, def);
}
LF_EXPORT void SetWheelJointSpringFrequency(LfHandle joint, float hertz) {
  Softness(joint, e_wheelJoint, "SetWheelJointSpringFrequency", hertz, &Joint::frequency);
}
LF_EXPORT void SetWheelJointSpringDampingRatio(LfHandle joint, float ratio) {
  Softness(joint, e_wheelJoint, "SetWheelJointSpringDampingRatio", ratio, &Joint::dampingRatio);
}
LF_EXPORT void EnableWheelJointMotor(LfHandle joint, LfBool enable) {
  // As with the revolute motor, the maximum torque starts at 0 and must be set before the motor
  // can turn the wheel.
  if (auto* j = As<b2WheelJoint>(joint, e_wheelJoint, "EnableWheelJointMotor")) j->EnableMotor(enable != 0);
}
LF_EXPORT void SetWheelJointMaxMotorTorque(LfHandle joint, float torque) {
  if (auto* j = As<b2WheelJoint>(joint, e_wheelJoint, "SetWheelJointMaxMotorTorque"))
    if (CheckFinite("SetWheelJointMaxMotorTorque", torque)) j->SetMaxMotorTorque(torque);
}
LF_EXPORT void SetWheelJointMotorSpeed(LfHandle joint, float speed) {
  if (auto* j = As<b2WheelJoint>(joint, e_wheelJoint, "SetWheelJointMotorSpeed"))
    if (CheckFinite("SetWheelJointMotorSpeed", speed)) j->SetMotorSpeed(speed);
}
