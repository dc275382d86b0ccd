// Ends the player's run once the running sub-app's script says it is done (GameBase.IsDone()).
#pragma once

#include "Platform/Core/ScriptBehaviour.h"

namespace Player {

class DemoDoneWatcher : public Engine::ScriptBehaviour {
 protected:
  void Update() override;
};

}  // namespace Player
