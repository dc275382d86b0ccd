// Joints of the ten kinds and their setters.
// Forwards to liquidfundll's export of the same name; with the module or an export missing, every call
// gives 0 or the empty buffer of its layout.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/NativePhysics/LiquidFunApi.h"

// Creates joints between two bodies, adjusts them and removes them, working on plain handles and
// holding no state. A Create call returns the handle that the setters named after the same kind
// expect, and nothing here checks that the kinds match. Gear, pulley, rope and weld joints have no
// setters, so what their Create call receives is final as far as this class goes. A handle of 0
// means that no joint was made.
class AQAPIJoint {
 public:
  // Needs the world as well as the joint, so callers must keep both.
  static void DeleteJoint(LfHandle world, LfHandle joint);
  static LfHandle CreateRevoluteJoint(LfHandle world, LfHandle bodyA, LfHandle bodyB, float anchorAX, float anchorAY,
                                        float anchorBX, float anchorBY, bool collideConnected);
  // The motor switch, torque cap and speed are not parameters of CreateRevoluteJoint, so a driven
  // joint takes these calls after creation.
  static void EnableRevoluteJointMotor(LfHandle joint, bool enable);
  static void SetRevoluteJointMaxMotorTorque(LfHandle joint, float torque);
  static void SetRevoluteJointMotorSpeed(LfHandle joint, float speed);
  static void EnableRevoluteJointLimits(LfHandle joint, bool enable);
  // Only sets the range; EnableRevoluteJointLimits is the separate switch that puts it into
  // effect.
  static void SetRevoluteJointLimits(LfHandle joint, float lower, float upper);
  static LfHandle CreateDistanceJoint(LfHandle world, LfHandle bodyA, LfHandle bodyB, float anchorAX, float anchorAY,
                                        float anchorBX, float anchorBY, float length, bool collideConnected);
  static void SetDistanceJointDampingRatio(LfHandle joint, float ratio);
  static void SetDistanceJointFrequency(LfHandle joint, float hertz);
  static LfHandle CreateFrictionJoint(LfHandle world, LfHandle bodyA, LfHandle bodyB, float anchorAX, float anchorAY,
                                        float anchorBX, float anchorBY, bool collideConnected);
  static void SetFrictionJointMaxForce(LfHandle joint, float force);
  static void SetFrictionJointMaxTorque(LfHandle joint, float torque);
  // Builds on two existing joints, each flagged as revolute or not. In Box2D a gear joint refers
  // to both, so delete it before either of them.
  static LfHandle CreateGearJoint(LfHandle world, LfHandle bodyA, LfHandle bodyB, LfHandle jointA, bool jointAIsRevolute,
                                    LfHandle jointB, bool jointBIsRevolute, float ratio, bool collideConnected);
  static LfHandle CreateMouseJoint(LfHandle world, LfHandle bodyA, LfHandle bodyB, float targetX, float targetY,
                                     bool collideConnected);
  static void SetMouseJointMaxForce(LfHandle joint, float force);
  static void SetMouseJointDampingRatio(LfHandle joint, float ratio);
  static void SetMouseJointFrequency(LfHandle joint, float hertz);
  // Moves the target of an existing joint, so following a pointer does not need a new joint each
  // frame.
  static void SetMouseJointTarget(LfHandle joint, float x, float y);
  static LfHandle CreatePrismaticJoint(LfHandle world, LfHandle bodyA, LfHandle bodyB, float anchorAX, float anchorAY,
                                         float anchorBX, float anchorBY, float axisX, float axisY, bool collideConnected);
  // Works like the revolute motor calls, but the cap is a force because the motion is along an
  // axis.
  static void EnablePrismaticJointMotor(LfHandle joint, bool enable);
  static void SetPrismaticJointMaxMotorForce(LfHandle joint, float force);
  static void SetPrismaticJointMotorSpeed(LfHandle joint, float speed);
  static void EnablePrismaticJointLimits(LfHandle joint, bool enable);
  static void SetPrismaticJointLimits(LfHandle joint, float lower, float upper);
  // Ground anchors come before body anchors; lengthA and lengthB belong to sides A and B.
  static LfHandle CreatePulleyJoint(LfHandle world, LfHandle bodyA, LfHandle bodyB, float groundAX, float groundAY,
                                      float groundBX, float groundBY, float anchorAX, float anchorAY, float anchorBX,
                                      float anchorBY, float ratio, float lengthA, float lengthB, bool collideConnected);
  static LfHandle CreateRopeJoint(LfHandle world, LfHandle bodyA, LfHandle bodyB, float anchorAX, float anchorAY,
                                    float anchorBX, float anchorBY, float maxLength, bool collideConnected);
  static LfHandle CreateWeldJoint(LfHandle world, LfHandle bodyA, LfHandle bodyB, float anchorAX, float anchorAY,
                                    float anchorBX, float anchorBY, bool collideConnected);
  static LfHandle CreateWheelJoint(LfHandle world, LfHandle bodyA, LfHandle bodyB, float anchorAX, float anchorAY,
                                     float anchorBX, float anchorBY, float axisX, float axisY, bool collideConnected);
  // The spring is tuned after creation, as CreateWheelJoint takes only anchors and an axis.
  static void SetWheelJointSpringFrequency(LfHandle joint, float hertz);
  static void SetWheelJointSpringDampingRatio(LfHandle joint, float ratio);
  static void EnableWheelJointMotor(LfHandle joint, bool enable);
  static void SetWheelJointMaxMotorTorque(LfHandle joint, float torque);
  static void SetWheelJointMotorSpeed(LfHandle joint, float speed);
};
