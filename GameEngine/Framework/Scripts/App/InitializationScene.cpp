/*
 * Assembles the start-up scene, either later through a builder registered with the scene manager
 * or at once through CreateNow; both end in Build.
 */
#include "GameEngine/Framework/Scripts/App/InitializationScene.h"

#include "GameEngine/Framework/Scripts/App/BeginingScene.h"
#include "GameEngine/Framework/Scripts/App/InitializationLoader.h"
#include "Platform/Core/SceneManager.h"

namespace Lumeko::Framework::App {

void InitializationScene::Build(Engine::SceneManagement::Scene& scene,
                                std::function<void(Engine::GameObject&)> persistentManager) {
  Engine::GameObject& go = Engine::GameObject::Create("Initialization", scene);
  // The loader first: its creation step switches the host protocol before the handshake.
  auto& loader = go.AddComponent<InitializationLoader>();
  // Soon enough after the component is added, because Awake does not read it; only Launch does.
  loader.persistentManager = std::move(persistentManager);
  go.AddComponent<BeginingScene>();
}

// The builder keeps its own copy of the callback and passes a copy to each Build, so the scene can
// be loaded more than once.
void InitializationScene::Register(std::function<void(Engine::GameObject&)> persistentManager) {
  Engine::SceneManagement::SceneManager::RegisterScene(
      Name, [persistentManager](Engine::SceneManagement::Scene& scene) { Build(scene, persistentManager); });
}

void InitializationScene::CreateNow(std::function<void(Engine::GameObject&)> persistentManager) {
  Engine::SceneManagement::Scene scene = Engine::SceneManagement::SceneManager::CreateScene(Name);
  // Made active before Build, so a loader that checks the active scene's name finds
  // "_Initialization".
  Engine::SceneManagement::SceneManager::SetActiveScene(scene);
  Build(scene, std::move(persistentManager));
}

}  // namespace Lumeko::Framework::App
