// Base of the joint components: one native joint between the bodies of two scene objects, created by
// the manager at scene start (gear joints after the others) or by Initialise.
#pragma once

#include "GameEngine/Modules/External/Aqualoom2D/AQThing.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Handle.h"

class AQManager;
class AQBody;

class AQJoint : public AQThing {
 public:
  Engine::Handle<Engine::GameObject> BodyA;
  Engine::Handle<Engine::GameObject> BodyB;
  bool CollideConnected = false;
  Engine::Handle<AQManager> aqman;

  // Needs both objects, each with a body; otherwise logs and creates nothing.
  void Initialise(AQManager& manager);
  void Delete() override;
  virtual void Initialise2(LfHandle world) = 0;

 protected:
  // The native handles of the two bodies (0 for one not created), the joint position and the bodies'.
  LfHandle HandleA() const;
  LfHandle HandleB() const;
  Engine::Vector3 JointPosition() const { return transform()->position(); }
  Engine::Vector3 PositionA() const { return BodyA->transform()->position(); }
  Engine::Vector3 PositionB() const { return BodyB->transform()->position(); }
};
LUMEKO_REFLECTABLE(AQJoint);
