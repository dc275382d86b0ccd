/*
 * Connects a scene's lifetime to the host app through NativeProtocol and the preference stores.
 * Awake decides whether to ask the host for a banner, Start reports the entry scene and may place
 * the overlay, and OnDestroy takes back a banner that is still flagged. The static flags carry
 * state from scene to scene: isAddAd is written by Awake, OnDestroy and the banner event handler,
 * so the scene that removes a banner need not be the one that requested it. RegisterComponent
 * supplies the factory and so has to run before a scene document naming this component is built.
 */
#include "GameEngine/Framework/Scripts/App/SceneInit.h"

#include "GameEngine/Framework/Packages/App/Info/AppConfig.h"
#include "GameEngine/Framework/Packages/App/Info/Info.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppData.h"
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Framework/Packages/Prefs/Runtime/Preferences.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Host/SubAppInfo.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/SubAppSystem.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/AddressablesManager.h"
#include "GameEngine/Modules/Internal/CustomEventListener/Runtime/CustomEventListener.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeProtocol.h"
#include "Platform/Assets/GameObjectTemplate.h"
#include "Platform/Assets/SceneDocument.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/SceneManager.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/UI/Canvas.h"

namespace Lumeko::Framework::App {

using Modules::EventListener::CustomEventListener;
using Modules::EventListener::EventHandler;
using Modules::Native::NativeProtocol;
using GameEngine::Framework::GameStatus;

namespace {

std::shared_ptr<Log::ILog> Logger() { return Log::LogManager::GetTypeLogger("Lumeko.Framework.App.SceneInit"); }

// Receives the ad flags written below; the blocked-module list in IsAdAllowed comes from the
// separate "_CACHE_" store.
constexpr const char* kCacheStore = "_CACHE_/_CACHE_";

// A free function, so the handler keeps working after the scene that added it is gone.
void OnBannerState(const Modules::EventListener::EventArg& text) { SceneInit::hasAd = SceneInit::isAddAd = text.value_or("") != "0"; }

// The address of the static tag stays the same for the whole process, so each Awake registers a
// handler with the same identity.
const EventHandler& BannerHandler() {
  static const int tag = 0;
  static const EventHandler handler(&tag, 1, &OnBannerState);
  return handler;
}

// With the engine protocol every status is passed on unchanged; otherwise three of them map to
// welcome-scene calls and the rest are dropped.
void Status(GameStatus status) {
  if (Lumeko::App::Info::SupportEngineProtocol) {
    NativeProtocol::GameStatus(status);
    return;
  }
  // Without the engine protocol the host's welcome scene is driven by direct calls.
  switch (status) {
    case GameStatus::GameStart: NativeProtocol::FirstEnterWelcomeScene(); break;
    case GameStatus::GoBackToHomePage: NativeProtocol::AddWelcomeUI(); break;
    case GameStatus::IntoGame: NativeProtocol::RemoveWelcomeUI(); break;
    default: break;
  }
}

}  // namespace

// A missing moduleName is looked up as an empty id; an unknown sub-app or one without an entry
// gives none.
std::optional<std::string> SceneInit::EntryScene() {
  auto id = Lumeko::App::AppConfig::App()->GetString("moduleName").value_or("");
  auto subApp = Lumeko::App::SubAppSystem::GetSubApp(id);
  if (!subApp || !subApp->entry) return std::nullopt;
  return subApp->entry->resKey;
}

// Compares the active scene, not the scene that owns the component, so the answer can change while
// a component lives.
bool SceneInit::IsEntryScene() {
  auto entry = EntryScene();
  if (!entry) return false;
  auto active = Engine::SceneManagement::SceneManager::GetActiveScene();
  return active.IsValid() && (*entry == active.path() || *entry == active.name());
}

// An empty module key is found in any list, even an empty one, so without a current module the
// result is false.
bool SceneInit::IsAdAllowed() {
  std::string blocked = Prefs::Preferences::GetPreferences("_CACHE_")->GetString("LK_NO_ADD_MODULES", "");
  return blocked.find(SubAppSys::SubAppInfo::CurrentModuleKey.value_or("")) == std::string::npos;
}

void SceneInit::Awake() {
  std::string current = SubAppSys::SubAppInfo::CurrentModuleKey.value_or("");
  if (!IsAdAllowed() || !Lumeko::App::BundleSubAppData::IsSubAppNeedBaner(current)) return;
  CustomEventListener::RemoveEventListener("BANNER_SHOW_STATE", EventHandler(), false);
  CustomEventListener::AddEventListener("BANNER_SHOW_STATE", BannerHandler(), false);
  // Checked after the listener is in place: a scene that ignores ads still keeps the static flags
  // in step with the host's banner events.
  if (isIgnoreAd) {
    Logger()->Info("忽略广告");
    return;
  }
  if (IsEntryScene() || isAddAd) return;
  Prefs::Preferences::GetPreferences(kCacheStore)->SetString("LK_STRING_HAS_AD", std::string("1"));
  // Raised before AddAd, so a banner event arriving during that call overwrites this value and not
  // the other way round.
  isAddAd = true;
  Logger()->Info("添加广告");
  NativeProtocol::AddAd(Modules::Native::ADLayout::TOP_CENTER, Lumeko::App::Info::Lang);
}

void SceneInit::Start() {
  if (IsEntryScene()) {
    // The flag is static, so GameStart is sent once per process and later visits to the entry
    // scene report GoBackToHomePage.
    if (isFirstTimeEnter) {
      Status(GameStatus::GameStart);
      isFirstTimeEnter = false;
    } else {
      Status(GameStatus::GoBackToHomePage);
    }
  }
  // The overlay is for debug configurations: without "application.json", or with its DEBUG_MODULE on.
  bool wanted = true;
  // No decoded config leaves wanted true; a config lacking DEBUG_MODULE, or holding a non-boolean
  // there, turns it off, as does an exception.
  try {
    if (auto config = Lumeko::App::AppConfig::JsonDecode("application.json", {}, false)) {
      const LKJsonObject* flag = config->Find("DEBUG_MODULE");
      wanted = flag && flag->BoolValue().value_or(false);
    }
  } catch (const std::exception& e) {
    Logger()->Warn("application.json does not read", e);
    wanted = false;
  }
  if (!wanted || fpsPb.empty()) return;
  auto asset = Modules::Addressable::AddressablesManager::LoadAsset(fpsPb, Engine::Assets::AssetKind::Prefab);
  // The cast gives null both for a failed load and for an asset of another kind, so one check
  // covers the two.
  auto prefab = std::dynamic_pointer_cast<Engine::Assets::GameObjectTemplate>(asset);
  if (!prefab) {
    Logger()->Warn("no frame-rate overlay at \"" + fpsPb + "\"");
    return;
  }
  Engine::GameObject& copy = prefab->Instantiate(gameObject()->scene());
  if (auto* canvas = copy.GetComponent<Engine::Canvas>()) canvas->worldCamera = Engine::Camera::main();
}

void SceneInit::OnDestroy() {
  auto store = Prefs::Preferences::GetPreferences(kCacheStore);
  // Also true when the banner event raised the flag, so a scene that never called AddAd can still
  // remove the banner here.
  if (isAddAd) {
    isAddAd = false;
    store->SetString("LK_STRING_HAS_AD", std::string("0"));
    NativeProtocol::RemoveAd();
  }
  // Depends on the scene active at this moment: IntoGame goes out only while the entry scene is
  // still the active one.
  if (IsEntryScene()) Status(GameStatus::IntoGame);
  store->SetString("IS_IGNORE_NATIVE_AD", std::string("0"));
}

void SceneInit::RegisterComponent() {
  Engine::Assets::SceneDocument::RegisterComponentFactory(
      TypeName, [](Engine::GameObject& owner, const Engine::Assets::ComponentData& data) {
        // Added before the JSON is read, so unreadable data still yields a component with its
        // default values.
        auto& init = owner.AddComponent<SceneInit>();
        auto json = LKJson::DeserializeSafeMode(data.json);
        if (!json) return;
        if (const LKJsonObject* v = json->Find("isIgnoreAd")) init.isIgnoreAd = v->BoolValue().value_or(false);
        if (const LKJsonObject* v = json->Find("fpsPb")) init.fpsPb = v->AsString().value_or("");
      });
}

// Static flags and the listener outlive any scene, so each has to be put back by hand between
// tests.
void SceneInit::ResetForTests() {
  isAddAd = hasAd = false;
  isFirstTimeEnter = true;
  CustomEventListener::RemoveEventListener("BANNER_SHOW_STATE", EventHandler(), false);
}

}  // namespace Lumeko::Framework::App
