// A 2D spring joint as a data component: the body it connects to (none: the world). Nothing is
// simulated; the handle reads null once that body is destroyed.
#pragma once

#include "Platform/Core/Behaviour.h"
#include "Platform/Core/Handle.h"
#include "Platform/Input/Rigidbody2D.h"
#include "Platform/Reflection/TypeBuilder.h"

namespace Engine {

class SpringJoint2D : public Behaviour {
 public:
  Rigidbody2D* connectedBody() const { return connectedBody_.Get(); }
  void SetConnectedBody(Rigidbody2D* body) { connectedBody_ = body; }

 private:
  Handle<Rigidbody2D> connectedBody_;
};
LUMEKO_REFLECTABLE(SpringJoint2D);

}  // namespace Engine
