/*
 * Logs each scene transition and then raises its static event, so a transition without listeners
 * leaves just the log line.
 */
#include "GameEngine/Framework/Scripts/App/SceneManager.h"

#include "Platform/Log/Debug.h"

namespace Lumeko::Framework::App {

void SceneManager::OnEnterTransitionFinish() {
  Engine::Debug::Log("=====OnEnterTransitionFinish======");
  if (!onEnterTransitionFinish.Empty()) onEnterTransitionFinish.Invoke();
}

void SceneManager::OnExitTransitionStart() {
  Engine::Debug::Log("=====OnExitTransitionStart======");
  if (!onExitTransitionStart.Empty()) onExitTransitionStart.Invoke();
}

}  // namespace Lumeko::Framework::App
