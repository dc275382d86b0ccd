/*
 * Joins the host's messages to the launch of the first scene. Awake builds the bus handler and
 * runs Startup, which installs the native hooks and subscribes before reporting EngineStart.
 * Messages then pass through HandleAction, which either starts the loader or opens one half of a
 * two-flag gate; LoadGameplayerScene opens the other half. Both sides then call CloseSplash, which
 * does nothing until both flags are set. The flags are static, so they outlive the scene
 * component.
 */
#include "GameEngine/Framework/Scripts/App/BeginingScene.h"

#include "GameEngine/Framework/Packages/App/Info/AppConfig.h"
#include "GameEngine/Framework/Packages/App/Info/Info.h"
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/SubAppSystem.h"
#include "GameEngine/Framework/Scripts/App/InitializationLoader.h"
#include "GameEngine/Modules/Internal/CustomEventListener/Runtime/CustomEventListener.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativePluginEventHandler.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeProtocol.h"
#include "Platform/Addressables/Addressables.h"
#include "Platform/Core/Application.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/Screen.h"
#include "Platform/Log/Debug.h"
#include "Plugins/HiccupPlugins/HiccupAgent.h"

namespace Lumeko::Framework::App {

using Modules::EventListener::CustomEventListener;
using Modules::Native::NativeProtocol;

namespace {
std::shared_ptr<Log::ILog> Logger() { return Log::LogManager::GetTypeLogger("Lumeko.Framework.App.BeginingScene"); }
}  // namespace

void BeginingScene::Awake() {
  // The handler stays on the bus after the first scene is gone ("StartGame" then loads the entry scene
  // again), so it holds a handle, never the component itself.
  Engine::Handle<BeginingScene> self(this);
  // Must be built before Startup runs, because Startup registers this member on the bus.
  handler_ = Modules::EventListener::EventHandler::Make(
      [self](const Modules::EventListener::EventArg& text) { HandleAction(self.Get(), text); });
  Startup().Forget();
}

Engine::Async::Task<> BeginingScene::Startup() {
  HiccupAgent::PrintLog(LogSeverity::Log, "Begining Scene Init!");
  Engine::Application::SetTargetFrameRate(60);
  Engine::Screen::SetSleepTimeout(Engine::SleepTimeout::NeverSleep);
  NativePluginEventHandler::Instance();
  // Captures nothing and calls a static method, so the hook needs no living component.
  NativePluginEventHandler::closeSplashAction = [] { CloseSplash(); };
  Lumeko::App::Info::Initialize();
  // Subscribed before EngineStart is reported, so a host that answers at once already finds a
  // listener.
  CustomEventListener::AddEventListener("CommonAction_GameStatus", handler_, false);
  NativeProtocol::GameStatus(GameEngine::Framework::GameStatus::EngineStart);
  co_return;
}

void BeginingScene::RegisterCommonActionEvent(const std::optional<std::string>& text) { HandleAction(this, text); }

void BeginingScene::HandleAction(BeginingScene* scene, const std::optional<std::string>& text) {
  // Missing text, a null document and an absent or non-text action all end in an empty name, which
  // matches neither branch.
  auto json = LKJson::DeserializeSafeMode(text.value_or(""));
  const LKJsonObject* action = json ? json->Find("action") : nullptr;
  std::string name = action ? action->AsString().value_or("") : "";
  if (name == "LoadGame") {
    if (auto* loader = scene ? scene->GetComponent<InitializationLoader>() : nullptr) loader->LoadGame();
  } else if (name == "StartGame") {
    // Set before the call, since CloseSplash reads it.
    isRemoveSplash = true;
    CloseSplash();
  }
}

void BeginingScene::LoadGameplayerScene() {
  NativeProtocol::GameStatus(GameEngine::Framework::GameStatus::GameLoaded);
  isGamePlaySceneLoadFished = true;
  CloseSplash();
}

void BeginingScene::CloseSplash() {
  // The flags stay set after a load, so each further call that gets past this line loads the entry
  // scene again.
  if (!isGamePlaySceneLoadFished || !isRemoveSplash) return;
  std::string id = Lumeko::App::AppConfig::App()->GetString("moduleName").value_or("");
  auto subApp = Lumeko::App::SubAppSystem::GetSubApp(id);
  if (!subApp) {
    Logger()->Error("没有加载子包: \"" + id + "\"，无法进入入口场景");
    return;
  }
  if (!subApp->entry) {
    Logger()->Error("子包没有入口场景: \"" + id + "\"");
    return;
  }
  // A copy, because the completion callback uses the key after this function has returned.
  std::string resKey = subApp->entry->resKey;
  auto handle = Engine::Addressables::Addressables::LoadSceneAsync(
      resKey, Engine::SceneManagement::LoadSceneMode::Single, true, 100);
  handle.AddCompleted([resKey](Engine::Addressables::AsyncOperationHandle h) {
    if (h.Status() == Engine::Addressables::AsyncOperationStatus::Succeeded)
      HiccupAgent::PrintLog(LogSeverity::Log, "Initialization scene loaded successfully.");
    else
      Engine::Debug::Log("加载场景:" + resKey + "错误");
  });
}

void BeginingScene::ResetForTests() {
  isGamePlaySceneLoadFished = false;
  isRemoveSplash = false;
}

}  // namespace Lumeko::Framework::App
