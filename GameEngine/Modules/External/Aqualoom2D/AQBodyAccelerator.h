// Pushes every body touching its own body towards the target, with a force that grows with the distance.
#pragma once

#include "GameEngine/Modules/External/Aqualoom2D/AQAimer.h"

class AQManager;
class AQBody;

class AQBodyAccelerator final : public AQAimer {
 public:
  Engine::Handle<AQManager> aqman;
  Engine::Handle<AQBody> bod;

 protected:
  void Start() override;
  void FixedUpdate() override;
};
LUMEKO_REFLECTABLE(AQBodyAccelerator);
