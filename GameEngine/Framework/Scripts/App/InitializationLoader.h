// The first scene's loader: services, launch procedure, bootstraps, loading service, first sub-app.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "GameEngine/Framework/Packages/Log/Runtime/ILog.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Tween/Ease.h"

namespace Lumeko::Framework::App {

class InitializationLoader : public Engine::ScriptBehaviour {
 public:
  // Scene data: fills the one persistent manager object made at launch.
  std::function<void(Engine::GameObject&)> persistentManager;
  // Scene data: the tween engine's default ease.
  Engine::Tweening::Ease defaultEaseType = Engine::Tweening::Ease::OutQuad;

  static inline bool IsDone = false;

  void LoadGame();
  // The running launch, for tests and the player: invalid until LoadGame.
  static Engine::Async::Task<> LaunchTask();
  static void ResetForTests();

 protected:
  void Awake() override;

 private:
  Engine::Async::Task<> Launch();
  std::shared_ptr<Log::ILog> log_;
};

// The same loader under the name the authoring tool's cold start uses.
class EditorColdStartup : public InitializationLoader {};

}  // namespace Lumeko::Framework::App
