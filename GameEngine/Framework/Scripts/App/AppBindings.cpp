// Script registration of SceneManager: its two raise methods and two events.
#include "GameEngine/Framework/Scripts/App/AppBindings.h"

#include <mutex>

#include "GameEngine/Framework/Scripts/App/SceneManager.h"
#include "Platform/Lua/ClassBinder.h"

namespace Lumeko::Framework::App {

void RegisterAppBindings() {
  static std::once_flag once;
  // Concurrent first callers wait here until the registration is done. If it throws, the flag
  // stays unset and the next call tries again.
  std::call_once(once, [] {
    using namespace Engine::Lua;
    // These strings are the names scripts see, so changing one breaks scripts even though the C++
    // still builds.
    Bind<SceneManager>("Lumeko.Framework.App.SceneManager")
        .Constructor<>()
        .StaticMethod("OnEnterTransitionFinish", &SceneManager::OnEnterTransitionFinish)
        .StaticMethod("OnExitTransitionStart", &SceneManager::OnExitTransitionStart)
        .StaticEvent("onEnterTransitionFinish", &SceneManager::onEnterTransitionFinish)
        .StaticEvent("onExitTransitionStart", &SceneManager::onExitTransitionStart);
  });
}

}  // namespace Lumeko::Framework::App
