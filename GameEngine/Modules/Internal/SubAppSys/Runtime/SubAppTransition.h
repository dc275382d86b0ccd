// The component of the scene "_ModuleSwitch": shows the capture on its child "Image", then releases the
// old sub-app (Lua texts, tracked assets, its catalog and script root), stamps its exit, launches the
// next one (a fresh Lua environment), stamps the entry, loads the entry scene and dispatches
// "ON_ENTER_SUBMODULE" with the new id.
//
// The switch is a host task holding what it needs: the entry scene's load destroys this component.
// Any error ends it as an unhandled error with the display left on "_ModuleSwitch".
#pragma once

#include "Platform/Async/Task.h"
#include "Platform/Core/ScriptBehaviour.h"

namespace Lumeko::Modules::SubAppSys {

class SubAppTransition : public Engine::ScriptBehaviour {
 public:
  static constexpr const char* SceneName = "_ModuleSwitch";
  // Registers "_ModuleSwitch" by name with the scene manager: one object carrying the transition on a
  // screen canvas and its full-screen child "Image".
  static void RegisterScene();
  // The switch itself, from step 2 on (exposed for tests).
  static Engine::Async::Task<> Switch();

 protected:
  void Start() override;
};

}  // namespace Lumeko::Modules::SubAppSys
