// The physics and mouse callbacks of scene objects, and the calls that raise them on an object.
//
// The physics step (or a test) raises a callback on an object; it reaches every enabled, active
// component of the object that implements the receiver. Throwing receivers are logged; the others still
// run. Main-thread only.
#pragma once

#include "Platform/Core/GameObject.h"
#include "Platform/Core/Vector2.h"
#include "Platform/Core/Vector3.h"
#include "Platform/Input/Collider2D.h"

namespace Engine {

// One 3D contact as a collision callback reports it.
struct Collision {
  Collider* collider = nullptr;  // the other collider
  GameObject* gameObject = nullptr;
  Vector3 relativeVelocity{};
  Vector3 point{};
};
struct Collision2D {
  Collider2D* collider = nullptr;     // the other collider
  Collider2D* otherCollider = nullptr;  // this object's collider
  GameObject* gameObject = nullptr;
  Vector2 relativeVelocity{};
  Vector2 point{};
};

enum class PhysicsMessage { Enter, Stay, Exit };
enum class MouseMessage { Down, Drag, Enter, Exit, Over, Up, UpAsButton };

class IPhysicsReceiver {
 public:
  virtual ~IPhysicsReceiver() = default;
  virtual void OnCollision(PhysicsMessage, const Collision&) {}
  virtual void OnTrigger(PhysicsMessage, Collider&) {}
  virtual void OnCollision2D(PhysicsMessage, const Collision2D&) {}
  virtual void OnTrigger2D(PhysicsMessage, Collider2D&) {}
};

class IMouseReceiver {
 public:
  virtual ~IMouseReceiver() = default;
  virtual void OnMouse(MouseMessage message) = 0;
};

class PhysicsMessages {
 public:
  static void SendCollision(GameObject& go, PhysicsMessage m, const Collision& c);
  static void SendTrigger(GameObject& go, PhysicsMessage m, Collider& other);
  static void SendCollision2D(GameObject& go, PhysicsMessage m, const Collision2D& c);
  static void SendTrigger2D(GameObject& go, PhysicsMessage m, Collider2D& other);
  static void SendMouse(GameObject& go, MouseMessage m);
};

}  // namespace Engine
