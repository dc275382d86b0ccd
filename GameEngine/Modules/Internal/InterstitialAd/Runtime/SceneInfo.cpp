/*
 * Records a scene-change request in statics and enters the interstitial scene, whose manager reads
 * them from there. The fields are written before the task starts, so the manager finds the request
 * complete.
 */
#include "GameEngine/Modules/Internal/InterstitialAd/Runtime/SceneInfo.h"

#include "GameEngine/Modules/Internal/InterstitialAd/Runtime/InterstitialManager.h"
#include "GameEngine/Modules/Internal/SubAppSys/Runtime/SceneAwait.h"
#include "Platform/Assets/Texture2D.h"
#include "Platform/Async/Awaiters.h"
#include "Platform/Core/Screen.h"

namespace Lumeko::Modules::Interstitial {

void SceneInfo::LoadSceneAsync(const std::string& next, Engine::SceneManagement::LoadSceneMode mode, bool activate,
                               std::function<void()> callback) {
  nextScenekey = next;
  loadMode = mode;
  activateOnLoad = activate;
  endCallback = std::move(callback);
  // The lambda captures nothing, because the closure is gone once this statement ends while the
  // coroutine may still be suspended.
  []() -> Engine::Async::Task<> {
    // The capture has to finish before the load, or it could no longer show the scene being left.
    if (!interstitialBgKey) co_await GetCapture();
    co_await SubAppSys::LoadSceneByName(InterstitialManager::SceneName);
  }().Forget();
}

Engine::Async::Task<> SceneInfo::GetCapture() { screenTexture2D = co_await SubAppSys::CaptureScreen(); }

void SceneInfo::ResetForTests() {
  nextScenekey.clear();
  loadMode = Engine::SceneManagement::LoadSceneMode::Single;
  activateOnLoad = true;
  endCallback = nullptr;
  screenTexture2D.reset();
  interstitialBgKey.reset();
}

}  // namespace Lumeko::Modules::Interstitial
