// The first scene "_Initialization": one object "Initialization" with BeginingScene and
// InitializationLoader, whose persistent-manager template is given by the caller.
#pragma once

#include <functional>

#include "Platform/Core/GameObject.h"
#include "Platform/Core/Scene.h"

namespace Lumeko::Framework::App {

class InitializationScene {
 public:
  static constexpr const char* Name = "_Initialization";
  // Registers the scene's builder with the scene manager; load it by Name.
  static void Register(std::function<void(Engine::GameObject&)> persistentManager = {});
  // Creates the scene at once and makes it active: its components are awake when this returns, so a
  // host that is already talking finds the handshake handler in place.
  static void CreateNow(std::function<void(Engine::GameObject&)> persistentManager = {});
  static void Build(Engine::SceneManagement::Scene& scene, std::function<void(Engine::GameObject&)> persistentManager);
};

}  // namespace Lumeko::Framework::App
