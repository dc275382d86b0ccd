// Deletes every body that touches its own body (needs the manager's contact listener).
#pragma once

#include "Platform/Core/Handle.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Reflection/TypeBuilder.h"

class AQManager;
class AQBody;

class DeleteBodyOnContact final : public Engine::ScriptBehaviour {
 public:
  Engine::Handle<AQManager> aqman;
  Engine::Handle<AQBody> bod;

 protected:
  void Start() override;
  void FixedUpdate() override;
};
LUMEKO_REFLECTABLE(DeleteBodyOnContact);
