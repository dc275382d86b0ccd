// Base of the aimed behaviours: a target object and the way to it.
#pragma once

#include "Platform/Core/Color.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Core/Transform.h"
#include "Platform/Reflection/TypeBuilder.h"

class AQAimer : public Engine::ScriptBehaviour {
 public:
  bool Active = true;
  Engine::Handle<Engine::Transform> target;
  Engine::Color _Color = Engine::Color::white();  // editor drawing only

  // Target position minus own position, in world space; zero without a target.
  Engine::Vector3 getdiff() const;
};
LUMEKO_REFLECTABLE(AQAimer);
