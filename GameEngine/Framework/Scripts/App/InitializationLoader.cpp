/*
 * Brings the application up from the first scene. Awake prepares the app information and the host
 * protocol; LoadGame, which acts once, fixes the debug and bundle flags, sets up tweening and
 * starts the Launch coroutine. Launch chooses a launch procedure, registers scene factories and
 * system scenes, waits for the loading service and then launches the first sub-app. The task is
 * kept in a shared static, so LaunchTask can hand it to a caller that wants to wait. Awake must
 * come before LoadGame, because Launch may use the logger made there.
 */
#include "GameEngine/Framework/Scripts/App/InitializationLoader.h"

#include <charconv>
#include <string>
#include <utility>
#include <vector>

#include "AssetArchive/QuillmereLoader.h"
#include "GameEngine/Framework/Packages/App/Info/AppConfig.h"
#include "GameEngine/Framework/Packages/App/Info/Info.h"
#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Host/Global.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Host/SubAppInfo.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/SubAppSystem.h"
#include "GameEngine/Framework/Scripts/App/BeginingScene.h"
#include "GameEngine/Framework/Scripts/App/BootstrapStarter.h"
#include "GameEngine/Framework/Scripts/App/EngineEffectComponents.h"
#include "GameEngine/Framework/Scripts/App/EngineKitComponents.h"
#include "GameEngine/Framework/Scripts/App/EngineSceneComponents.h"
#include "GameEngine/Framework/Scripts/App/EngineVideoComponents.h"
#include "GameEngine/Framework/Scripts/App/EngineWidgetComponents.h"
#include "GameEngine/Framework/Scripts/App/SceneInit.h"
#include "GameEngine/Framework/Scripts/App/ScriptedSceneComponents.h"
#include "GameEngine/Modules/Internal/InterstitialAd/Runtime/InterstitialManager.h"
#include "GameEngine/Modules/Internal/SubAppSys/Runtime/SubAppTransition.h"
#include "GameEngine/Framework/Scripts/Launch/Bundle/BundleLaunchProcedure.h"
#include "GameEngine/Framework/Scripts/Launch/DevMode/DevModeLaunchProcedure.h"
#include "GameEngine/Framework/Scripts/Launch/SpecialProjectCodes.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/AysncLoaderManger.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/CatalogKit.h"
#include "GameEngine/Modules/Internal/Debug/PackageManager/DebugConsoleOptions.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeProtocol.h"
#include "GameEngine/Modules/Internal/Others/Runtime/AirTest/AirTest.h"
#include "Platform/Core/Application.h"
#include "Platform/Core/LayerMask.h"
#include "Platform/Core/Object.h"
#include "Platform/Tween/TweenEngine.h"
#include "Platform/Core/SceneManager.h"
#include "Platform/Log/Debug.h"
#include "Plugins/HiccupPlugins/HiccupAgent.h"

namespace Lumeko::Framework::App {

using Modules::Native::NativeProtocol;
using SubAppSys::Global;

namespace {
// Created on first use and shared by LoadGame, LaunchTask and ResetForTests.
Engine::Async::Task<>& Running() {
  static Engine::Async::Task<> t;
  return t;
}

// The unnamed layers' names: "layers.<number>=<name>" in the app configuration.
void ApplyLayerNames() {
  auto layers = Lumeko::App::AppConfig::config()->Subset("layers");
  std::vector<std::pair<int, std::string>> names;
  for (const std::string& key : layers->GetKeys()) {
    int layer = -1;
    // The whole key must be a number: "12" passes, while "12a" stops at the letter and an empty
    // key fails to parse. A bad key is skipped and the others still apply.
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), layer);
    if (ec != std::errc() || end != key.data() + key.size()) {
      Engine::Debug::LogWarning("layers." + key + " skipped: not a layer number");
      continue;
    }
    names.emplace_back(layer, layers->GetString(key).value_or(""));
  }
  Engine::LayerMask::SetLayerNames(names);
}
}  // namespace

// Info is initialised before SupportEngineProtocol is read from it and passed to the native side.
void InitializationLoader::Awake() {
  log_ = Log::LogManager::GetTypeLogger("Lumeko.Framework.App.InitializationLoader");
  Lumeko::App::Info::Initialize();
  NativeProtocol::SupportEngineProtocol(Lumeko::App::Info::SupportEngineProtocol);
  log_->Debug(std::string("SupportEngineProtocol:") + (Lumeko::App::Info::SupportEngineProtocol ? "True" : "False"));
}

void InitializationLoader::LoadGame() {
  // The flag is static, so it covers every loader, EditorColdStartup included. It is set before
  // the work starts and therefore means that a launch has begun, not that it has finished.
  if (IsDone) return;
  IsDone = true;
  Global::isInitialization = Engine::SceneManagement::SceneManager::GetActiveScene().name() == "_Initialization";
  // Must precede the tween setup and Launch, which both read IsDebug.
  Lumeko::App::Info::IsDebug = NativeProtocol::GetDebug();
  HiccupAgent::EnableExceptionHandler();
  {
    using Engine::Tweening::TweenEngine;
    // The engine catches errors of tweens whose target is gone only on devices in release builds.
    // (Android and iPhone players; this build knows only the first.)
    bool device = Engine::Application::platform() == Engine::RuntimePlatform::Android;
    // The second argument is true only on Android with debug off; an Android debug run or another
    // platform gives false.
    TweenEngine::Init(false, device && !Lumeko::App::Info::IsDebug, Engine::Tweening::LogBehaviour::Default);
    TweenEngine::SetLogBehaviour(Engine::Tweening::LogBehaviour::Verbose);
    TweenEngine::SetDefaultEaseType(defaultEaseType);
    TweenEngine::SetDefaultAutoKill(true);
  }
  // The starting scene decides the mode: "_Initialization" takes the bundle procedure, any other
  // scene the development one.
  Global::isBundle = Global::isInitialization;
  Running() = Launch();
  Running().Forget();
}

// The coroutine reads log_ and persistentManager after its first wait, so the loader must still
// exist then. After the last wait it uses only static state.
Engine::Async::Task<> InitializationLoader::Launch() {
  if (!Union::QMR::QuillmereLoader::IsInitialized()) Union::QMR::QuillmereLoader::Initialize();
  const bool debug = Lumeko::App::Info::IsDebug;
  if (debug) Modules::Debug::DebugConsoleOptions::OnStartup();
  // A logLevel in the app configuration wins; without one the level is 0 in debug and 2 otherwise.
  Log::LogManager::Default().SetLevel(
      static_cast<Log::Level>(Lumeko::App::AppConfig::App()->GetInt("logLevel", debug ? 0 : 2)));
  ApplyLayerNames();
  Modules::AirTest::Startup();

  std::shared_ptr<Lumeko::App::ILaunchProcedure> procedure;
  if (Global::isBundle) procedure = std::make_shared<Launch::BundleLaunchProcedure>();
  else procedure = std::make_shared<Launch::DevModeLaunchProcedure>();
  // Stored before BuildStartup, so that code run from there can already find the procedure.
  Global::LaunchProcedure = procedure;
  procedure->BuildStartup();

  BootstrapStarter::Execute();
  Modules::Addressable::CatalogKit::Initialize();
  // Component factories and system scenes are registered before the sub-app launch below, so
  // documents and scenes it opens can find them by name.
  ScriptedSceneComponents::Register();
  SceneInit::RegisterComponent();
  EngineSceneComponents::Register();
  EngineKitComponents::Register();
  EngineVideoComponents::Register();
  EngineEffectComponents::Register();
  EngineWidgetComponents::Register();
  // The system's own scenes, loaded by name.
  Modules::SubAppSys::SubAppTransition::RegisterScene();
  Modules::Interstitial::InterstitialManager::RegisterScene();
  co_await Modules::Addressable::AysncLoaderManger::Instance().Initialize();

  Engine::GameObject& manager = Engine::GameObject::Create("PersistentManager");
  // The callback is optional; without it the manager stays an empty object. It is kept across
  // scene loads either way.
  if (persistentManager) persistentManager(manager);
  Engine::Object::DontDestroyOnLoad(&manager);

  std::string id = Launch::SpecialProjectCodes::DevMode;
  if (Global::isBundle) {
    auto configured = Lumeko::App::AppConfig::App()->GetString("moduleName");
    // A missing or empty name is logged but does not stop the launch, which goes on with an empty
    // id. Outside bundle mode the development id is used and the configuration is not consulted.
    if (!configured || configured->empty()) log_->Error("application.moduleName is not set");
    id = configured.value_or("");
  }
  // Set before the launch, so code running inside it can read the current key.
  SubAppSys::SubAppInfo::CurrentModuleKey = id;
  co_await Lumeko::App::SubAppSystem::LaunchAsync(id, Lumeko::App::SubAppLaunchMode::Single);
  // Reached only once the sub-app launch has completed, and only for a start from
  // "_Initialization".
  if (Global::isInitialization) BeginingScene::LoadGameplayerScene();
}

Engine::Async::Task<> InitializationLoader::LaunchTask() { return Running(); }

// Clears the start-up flags, task and procedure so LoadGame can act again. Factories, scenes and
// the manager object from an earlier launch are left in place.
void InitializationLoader::ResetForTests() {
  IsDone = false;
  Running() = {};
  Global::isInitialization = false;
  Global::isBundle = false;
  Global::LaunchProcedure.reset();
}

}  // namespace Lumeko::Framework::App
