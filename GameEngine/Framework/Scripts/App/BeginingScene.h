// The first scene's controller: the handshake with the host and the hand-over to the entry scene.
//
// "LoadGame" starts the launch (once); "StartGame" lets the splash close. Whichever of the end of the
// launch and "StartGame" comes last loads the entry scene of `application.moduleName`.
#pragma once

#include <optional>
#include <string>

#include "GameEngine/Modules/Internal/CustomEventListener/Runtime/EventHandler.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/ScriptBehaviour.h"

namespace Lumeko::Framework::App {

class BeginingScene : public Engine::ScriptBehaviour {
 public:
  static inline bool isGamePlaySceneLoadFished = false;
  static inline bool isRemoveSplash = false;

  void RegisterCommonActionEvent(const std::optional<std::string>& text);
  static void LoadGameplayerScene();
  // Loads nothing (logged) when the configured sub-app or its entry is missing.
  static void CloseSplash();
  static void ResetForTests();

 protected:
  void Awake() override;

 private:
  // `scene` is null once the first scene is gone; "LoadGame" then has nothing to start.
  static void HandleAction(BeginingScene* scene, const std::optional<std::string>& text);
  Engine::Async::Task<> Startup();
  Modules::EventListener::EventHandler handler_;
};

}  // namespace Lumeko::Framework::App
