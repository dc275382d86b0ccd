// The component of the scene "_Interstitial": shows the background template or the capture, waits one
// second of real time, asks the host for an interstitial ad, then loads the next scene and calls the
// request's callback once it has loaded. The wait and the load are a host task holding the callback of
// that moment, since the next scene's load destroys this component.
#pragma once

#include "Platform/Core/ScriptBehaviour.h"

namespace Lumeko::Modules::Interstitial {

class InterstitialManager : public Engine::ScriptBehaviour {
 public:
  static constexpr const char* SceneName = "_Interstitial";
  // Registers "_Interstitial" by name: a screen canvas whose full-screen child carries the manager and
  // its image.
  static void RegisterScene();

 protected:
  void Start() override;
  void OnDestroy() override;
};

}  // namespace Lumeko::Modules::Interstitial
