// One particle's state as read in the last fixed step: a pooled record, reused from step to step.
#pragma once

#include "Platform/Core/Color.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/Vector3.h"
#include "Platform/Reflection/TypeBuilder.h"

class AQParticle {
 public:
  Engine::Vector3 Position{};
  Engine::Color _Color{};
  float LifeTime = 0;
  float Weight = 0;
  Engine::Vector3 Velocity{};
  int UserData = 0;
  Engine::Handle<Engine::GameObject> go;  // left empty by the particle code
};
LUMEKO_REFLECTABLE(AQParticle);
