// A test scene's button handler: loads the scene "TopTipsTest", replacing the open scenes.
#pragma once

#include "Platform/Core/ScriptBehaviour.h"

namespace Lumeko::Others {

class TopTipsTest : public Engine::ScriptBehaviour {
 public:
  void OnButtonClick();
};

}  // namespace Lumeko::Others
