// An editor marker for an aimer's target; no behaviour at run time.
#pragma once

#include "Platform/Core/Handle.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Core/Vector3.h"
#include "Platform/Reflection/TypeBuilder.h"

class AQAimer;

class AQTarget final : public Engine::ScriptBehaviour {
 public:
  Engine::Vector3 Vert{0, 0.5f, 0};
  Engine::Vector3 Horz{0.5f, 0, 0};
  Engine::Handle<AQAimer> aimer;
};
LUMEKO_REFLECTABLE(AQTarget);
