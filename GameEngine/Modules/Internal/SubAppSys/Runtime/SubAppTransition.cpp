/*
 * Moves the program from one sub-app to the next while a scene of its own is on display.
 * RegisterScene describes that scene, Start puts the captured picture on it and sets Switch going,
 * and Switch does the work across several awaits. What the steps share lives in static fields of
 * SubAppInfo: the capture, the current and next ids and the entry scene. Switch is static and uses
 * only those fields and its own locals, so it can go on once the component is gone. The old
 * sub-app has to be unloaded before CurrentModuleKey takes the new id, because that key says what
 * to unload.
 */
#include "GameEngine/Modules/Internal/SubAppSys/Runtime/SubAppTransition.h"

#include <stdexcept>

#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Host/SubAppInfo.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/SubAppSystem.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppSysUtility.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/AddressablesManager.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/AysncLoaderManger.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/CatalogKit.h"
#include "GameEngine/Modules/Internal/CustomEventListener/Runtime/CustomEventListener.h"
#include "GameEngine/Modules/Internal/SubAppSys/Runtime/SceneAwait.h"
#include "Platform/Assets/Texture2D.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/SceneManager.h"
#include "Platform/Core/Transform.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/RectTransform.h"

namespace Lumeko::Modules::SubAppSys {

using Lumeko::SubAppSys::SubAppInfo;
using Lumeko::SubAppSys::SubAppSysUtility;


void SubAppTransition::RegisterScene() {
  Engine::SceneManagement::SceneManager::RegisterScene(SceneName, [](Engine::SceneManagement::Scene& scene) {
    Engine::GameObject& image = CanvasWithFullScreenImage(scene, "SubAppTransition", "Image", Engine::Color::white());
    // The component goes on the image's parent, because Start looks for "Image" among its own
    // children.
    image.transform()->parent()->gameObject()->AddComponent<SubAppTransition>();
  });
}

void SubAppTransition::Start() {
  if (auto texture = SubAppInfo::ScreenTexture2D) {
    Engine::Transform* child = nullptr;
    // The loop does not stop at a match, so the last child named "Image" is the one used.
    for (std::size_t i = 0; i < transform()->childCount(); ++i)
      if (transform()->GetChild(i)->gameObject()->name() == "Image") child = transform()->GetChild(i);
    if (auto* image = child ? child->gameObject()->GetComponent<Engine::UI::Image>() : nullptr) {
      // The texture is set on a copy of the material, so other users of the same material do not
      // show the capture.
      auto material = std::make_shared<Engine::Material>(*image->material());
      material->SetMainTexture(texture);
      image->SetMaterial(material);
    }
    // Emptying the static makes a later switch without a new capture skip this block.
    SubAppInfo::ScreenTexture2D.reset();
  }
  // Start does not wait for the switch; the task runs on by itself.
  Switch().Forget();
}

Engine::Async::Task<> SubAppTransition::Switch() {
  Addressable::AysncLoaderManger::Instance().ReleaseLuas();
  Addressable::AddressablesManager::UnloadAllAsset();
  auto log = Log::LogManager::GetTypeLogger("Lumeko.Modules.SubAppSys.SubAppTransition");
  // An unset or empty key means there is no sub-app to leave, so the unload is skipped.
  if (SubAppInfo::CurrentModuleKey && !SubAppInfo::CurrentModuleKey->empty()) {
    // Copied because the shared key could be reassigned while the task is suspended.
    const std::string old = *SubAppInfo::CurrentModuleKey;
    co_await App::SubAppSystem::UnloadAsync(old);
    // Asked after the unload, and only to choose the wording of the log line.
    bool catalog = Addressable::CatalogKit::catalogDic().contains(old);
    log->Info("unloaded " + old + (catalog ? " (its catalog kept)" : ": catalog and script root removed"));
  }
  SubAppSysUtility::ModuleExit();
  const std::string next = SubAppInfo::NextModuleKey;
  SubAppInfo::CurrentModuleKey = next;
  auto subApp = co_await App::SubAppSystem::LaunchAsync(next, App::SubAppLaunchMode::Single);
  // Nothing to enter: the display stays on "_ModuleSwitch" and nobody hears of an entry.
  if (!subApp) throw std::runtime_error("no sub-app \"" + next + "\" to switch to");
  SubAppSysUtility::ModuleEnter();
  // An entry scene that is already set wins; only an empty one is looked up by the new id.
  if (SubAppInfo::EntryScene.empty()) SubAppInfo::EntryScene = SubAppInfo::GetEntryScene(next);
  if (SubAppInfo::EntryScene.empty()) throw std::runtime_error("sub-app \"" + next + "\" has no entry scene");
  auto loaded = co_await Completion(Addressable::AddressablesManager::LoadSceneAsync(
      SubAppInfo::EntryScene, Engine::SceneManagement::LoadSceneMode::Single, true, 100));
  // A failed load is recognised by its status here, so the event below goes out only once the
  // entry scene is loaded.
  if (loaded.Status() != Engine::Addressables::AsyncOperationStatus::Succeeded)
    throw std::runtime_error("entry scene \"" + SubAppInfo::EntryScene + "\" not loaded: " + loaded.OperationException());
  log->Info("ON_ENTER_SUBMODULE " + next);
  EventListener::CustomEventListener::DispatchEvent("ON_ENTER_SUBMODULE", next);
}

}  // namespace Lumeko::Modules::SubAppSys
