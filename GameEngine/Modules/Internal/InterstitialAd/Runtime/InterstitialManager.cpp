/*
 * Carries out the scene change that SceneInfo's statics describe. Start puts up a background and
 * launches a detached task, and the task shows the ad, loads the target scene and reports back.
 * The task touches no member of the component, so it can outlive it. OnDestroy clears the callback
 * and the capture, which is why the task takes its own copy of the callback before loading.
 */
#include "GameEngine/Modules/Internal/InterstitialAd/Runtime/InterstitialManager.h"

#include <exception>

#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/AddressablesManager.h"
#include "GameEngine/Modules/Internal/InterstitialAd/Runtime/SceneInfo.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeProtocol.h"
#include "GameEngine/Modules/Internal/SubAppSys/Runtime/SceneAwait.h"
#include "Platform/Assets/GameObjectTemplate.h"
#include "Platform/Assets/Texture2D.h"
#include "Platform/Async/Awaiters.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Transform.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/RectTransform.h"

namespace Lumeko::Modules::Interstitial {

namespace {

Engine::Async::Task<> ShowAdThenLoad() {
  co_await Engine::Async::SecondsRealtime(1.0);
  Native::NativeProtocol::ShowNativeAd(false);
  // Copied before the load is awaited: once the next scene replaces this one, OnDestroy empties
  // the static, and a read after the await would find no callback.
  std::function<void()> callback = SceneInfo::endCallback;
  auto loaded = co_await SubAppSys::Completion(Addressable::AddressablesManager::LoadSceneAsync(
      SceneInfo::nextScenekey, SceneInfo::loadMode, SceneInfo::activateOnLoad, 100));
  // A failed load is logged and ends the task without the callback, so a requester hears of
  // success only.
  if (loaded.Status() != Engine::Addressables::AsyncOperationStatus::Succeeded) {
    Log::LogManager::GetTypeLogger("Lumeko.Modules.Interstitial.InterstitialManager")
        ->Error("next scene \"" + SceneInfo::nextScenekey + "\" not loaded: " + loaded.OperationException());
    co_return;
  }
  if (callback) callback();
}

}  // namespace

void InterstitialManager::RegisterScene() {
  // The image starts black, which is what shows until Start finds a background, or throughout if
  // there is none.
  Engine::SceneManagement::SceneManager::RegisterScene(SceneName, [](Engine::SceneManagement::Scene& scene) {
    SubAppSys::CanvasWithFullScreenImage(scene, "Interstitial", "InterstitialManager", Engine::Color::black())
        .AddComponent<InterstitialManager>();
  });
}

void InterstitialManager::Start() {
  // An empty key counts as no template here and falls through to the capture, although SceneInfo
  // takes no new capture when a key is set.
  if (SceneInfo::interstitialBgKey && !SceneInfo::interstitialBgKey->empty()) {
    // The load can finish after this object is destroyed. The handle lets the completion detect
    // that, where a captured `this` would dangle.
    Engine::Handle<Engine::GameObject> owner(gameObject());
    auto scene = gameObject()->scene();
    Addressable::AddressablesManager::LoadAssetAsync(*SceneInfo::interstitialBgKey, Engine::Assets::AssetKind::Prefab)
        .AddCompleted([owner, scene](Engine::Addressables::AsyncOperationHandle h) {
          // A background that fails to load, or arrives after the scene went, shows nothing.
          if (h.Status() != Engine::Addressables::AsyncOperationStatus::Succeeded || owner.IsNull()) return;
          // A result of another asset type fails the cast and is ignored.
          if (auto t = std::dynamic_pointer_cast<Engine::Assets::GameObjectTemplate>(h.Result())) t->Instantiate(scene);
        });
  } else if (SceneInfo::screenTexture2D) {
    if (auto* image = GetComponent<Engine::UI::Image>()) {
      // White replaces the initial black so that the tint leaves the capture's colours as they
      // are.
      image->color = Engine::Color(1, 1, 1, 1);
      // The texture goes into a copy, since the image's current material may be shared with other
      // graphics.
      auto material = std::make_shared<Engine::Material>(*image->material());
      material->SetMainTexture(SceneInfo::screenTexture2D);
      image->SetMaterial(material);
    }
  }
  // Not awaited, so the one-second wait starts now and does not depend on the background having
  // arrived.
  ShowAdThenLoad().Forget();
}

void InterstitialManager::OnDestroy() {
  SceneInfo::endCallback = nullptr;
  SceneInfo::screenTexture2D.reset();
}

}  // namespace Lumeko::Modules::Interstitial
