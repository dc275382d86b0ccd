/*
 * Owns the Lua environment and drives its life: it builds the loader chain, runs the start-up
 * scripts, passes engine events to the script table GameBase, and tears everything down. Init and
 * Restart both go through InitLuaEnv and then OnInit, since the scripts need the loaders. The flag
 * hasGameStart_ gates the event callbacks, and script errors are logged rather than thrown. An
 * environment that is still executing is parked in retired_ and closed at the end of a frame. The
 * routines at the end preload script texts into the cache that the loaders read.
 */
#include "GameEngine/Framework/Scripts/XLua/LuaScriptManager/XLuaManager.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <exception>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "GameEngine/Framework/Packages/App/Info/Info.h"
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Host/Global.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Host/SubAppInfo.h"
#include "GameEngine/Framework/Scripts/Base/Security/XxteaCryptograph.h"
#include "GameEngine/Framework/Scripts/Base/Tools/CoroutineTool.h"
#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/GameObjectExtension.h"
#include "GameEngine/Framework/Scripts/XLua/LuaLoaders/AddressableLoader.h"
#include "GameEngine/Framework/Scripts/XLua/LuaLoaders/CacheLoader.h"
#include "GameEngine/Framework/Scripts/XLua/LuaLoaders/DecodableLoader.h"
#include "GameEngine/Framework/Scripts/XLua/LuaLoaders/DirectoryLoader.h"
#include "GameEngine/Framework/Scripts/XLua/Support/BackKey.h"
#include "GameEngine/Framework/Scripts/XLua/Support/LuaString.h"
#include "GameEngine/Framework/Scripts/XLua/XLuaConfig.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/AddressablesManager.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/AysncLoaderManger.h"
#include "GameEngine/Modules/Internal/CustomEventListener/Runtime/CustomEventListener.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeUtility.h"
#include "GameEngine/Modules/Internal/SubAppSys/Runtime/LuaLoaders/LuaHotFixFileLoader.h"
#include "GameEngine/Modules/Internal/SubAppSys/Runtime/LuaLoaders/SubAppFileLoader.h"
#include "Platform/Async/Awaiters.h"
#include "Platform/Async/MainLoop.h"
#include "Platform/Core/Resources.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/RoutineAwaiter.h"
#include "Platform/Core/Screen.h"
#include "Platform/Log/Debug.h"
#include "Platform/Text/Format.h"
#include "Plugins/HiccupPlugins/HiccupAgent.h"

namespace Lumeko::Framework::XLuas {

using Engine::Lua::LuaEnv;
using Engine::Lua::LuaException;
using Engine::Lua::LuaFunction;
using Engine::Lua::LuaTable;
using Modules::EventListener::CustomEventListener;
using Modules::EventListener::EventArg;
using Modules::EventListener::EventHandler;
namespace SM = Engine::SceneManagement;

namespace {

// Only Lua exceptions carry a script stack; others give empty text.
std::string StackOf(const std::exception& e) {
  if (auto* le = dynamic_cast<const LuaException*>(&e)) return le->StackTrace();
  return {};
}

// Rounds to whole numbers, so 2400.4 by 1080 gives {"x":2400,"y":1080}.
std::string SizeJson(Engine::Vector2 size) {
  return "{\"x\":" + std::to_string(std::llround(size.x)) + ",\"y\":" + std::to_string(std::llround(size.y)) + "}";
}

void DispatchBoth(const char* eventName, const std::string& text) {
  CustomEventListener::DispatchEvent(CustomEventListener::LocalGroup, eventName, text);
  CustomEventListener::DispatchEvent(CustomEventListener::GlobalGroup, eventName, text);
}

// The two bus listeners: one identity each for the whole process, so re-adding replaces.
const EventHandler& NetStateHandler() {
  static const EventHandler handler = EventHandler::Make([](const EventArg& arg) {
    // A missing argument is parsed as empty text; without a "params" entry the stored state stays
    // as it was.
    auto json = LKJson::DeserializeWithoutWrapper(arg.value_or(""));
    if (const auto* params = json.Find("params")) {
      Lumeko::App::Info::NetState = params->AsString().value_or("");
      XLuaManager::_log()->Debug("GetNetworkType change: " + Lumeko::App::Info::NetState);
    }
  });
  return handler;
}

const EventHandler& FoldHandler() {
  static const EventHandler handler = EventHandler::Make([](const EventArg& arg) {
    auto json = LKJson::DeserializeWithoutWrapper(arg.value_or(""));
    Engine::Vector2 v = json.To<Engine::Vector2>();
    // The size is stored before the coroutine starts, because the completion event reads it back
    // from Info one frame later.
    Lumeko::App::Info::SetScreenSize({std::nearbyint(v.x), std::nearbyint(v.y)});
    auto& tool = *Base::Tools::CoroutineTool::Instance();
    tool.StartCoroutine(XLuaManager::DelayedFoldScreenChangeComplete());
  });
  return handler;
}

}  // namespace

const std::shared_ptr<Log::ILog>& XLuaManager::_log() {
  static const std::shared_ptr<Log::ILog> log = Log::LogManager::GetTypeLogger("Lumeko.Framework.XLuas.XLuaManager");
  return log;
}

void XLuaManager::LogLua(const std::exception& e) {
  _log()->Error(Engine::Text::Format("LUA: {0}\n {1}", std::string(e.what()), StackOf(e)));
}

// The static registers the sweep once per process, however often Init runs. The callback looks the
// instance up again each time, so it holds no pointer to a destroyed manager or a replaced
// environment.
void XLuaManager::Init() {
  // Assets that only the environment's unreachable script objects hold go with its garbage.
  static const std::uint64_t sweep = Engine::Resources::AddUnusedAssetSweep([] {
    if (!HasInstance()) return;
    LuaEnv* env = Instance()->LuaEnvInstance();
    if (env && !env->IsDisposed() && env->State()) lua_gc(env->State(), LUA_GCCOLLECT);
  });
  (void)sweep;
  InitLuaEnv();
  OnInit();
  IsInit = true;
}

// Level 0 is the function now running; lua_getstack returns 0 when there is none. A true result
// means that host code was called from a script, and closing the state would pull it away beneath
// that call.
bool XLuaManager::IsRunning(const LuaEnv& env) {
  lua_State* L = env.State();
  lua_Debug ar;
  return L && lua_getstack(L, 0, &ar) != 0;
}

// Strict disposal throws while callables are alive. The count is logged, then the second Dispose
// runs with the check off; an exception from that one reaches the caller.
void XLuaManager::CloseNow(LuaEnv& env) {
  if (env.IsDisposed()) return;
  try {
    env.Dispose();
  } catch (const std::exception& e) {
    // Refused by the strict option: say how many callables are alive, then close anyway.
    Engine::Debug::LogError(Engine::Text::Format("LUA: {0}\n {1}", std::string(e.what()),
                                                 "live callables: " + std::to_string(env.LiveFunctionCount())));
    env.SetStrictDispose(false);
    env.Dispose();
  }
}

// Takes ownership. An idle environment closes at once; a running one waits in retired_ for the end
// of the frame. closeScheduled_ keeps several retirements in one frame down to a single callback.
void XLuaManager::Retire(std::unique_ptr<LuaEnv> env) {
  if (!env) return;
  if (!IsRunning(*env)) {
    CloseNow(*env);
    return;
  }
  retired_.push_back(std::move(env));
  if (closeScheduled_) return;
  closeScheduled_ = true;
  Engine::Handle<XLuaManager> self(this);
  Engine::Async::MainLoop::Instance().Schedule(Engine::Async::FramePhase::EndOfFrame, [self] {
    if (auto* m = self.Get()) m->CloseRetired();
  });
}

void XLuaManager::CloseRetired() {
  // Cleared first, so that Retire below can schedule another pass for environments that are still
  // running.
  closeScheduled_ = false;
  std::vector<std::unique_ptr<LuaEnv>> still;
  for (auto& env : retired_) {
    if (IsRunning(*env)) still.push_back(std::move(env));
    else CloseNow(*env);
  }
  // Emptied before the loop, because Retire pushes the survivors back into this list.
  retired_.clear();
  for (auto& env : still) Retire(std::move(env));
}

void XLuaManager::InitLuaEnv() {
  using Lumeko::App::Info;
  // The move leaves env_ null, so the new environment never shares the member with the old one,
  // which may live on in retired_.
  Retire(std::move(env_));
  env_ = std::make_unique<LuaEnv>();
  // A fresh environment has not run GameBase yet; clearing this makes OnInit call StartGame again.
  hasGameStart_ = false;
  // Only debug runs refuse to close over live callables, which brings leaked script references to
  // light in CloseNow.
  env_->SetStrictDispose(Info::IsDebug);
  Info::LuaHotFixPath = GetHotFixPath();
  _log()->Debug("hotFix Path:" + Info::LuaHotFixPath);

  // Added ahead of the other loaders; with an empty path there is no such loader at all.
  if (!Info::LuaHotFixPath.empty())
    env_->AddLoader(LoaderBase::AsLoader(
        std::make_shared<Modules::SubAppSys::LuaHotFixFileLoader>("Assets/", ".lua", Info::LuaHotFixPath)));
  if (Info::IsDebug)
    env_->AddLoader(LoaderBase::AsLoader(std::make_shared<Modules::SubAppSys::SubAppFileLoader>("Assets/", ".lua")));
  // This branch and the next exclude each other through isXxtea. Without bundles neither runs, and
  // only the loaders above are added.
  if (SubAppSys::Global::isBundle && !XLuaConfig::isXxtea) {
    env_->AddLoader(LoaderBase::AsLoader(std::make_shared<CacheLoader>("Assets/", ".lua.bytes")));
    // The empty prefix makes the names relative to a script root, as LuaPath lists them; the two
    // loaders differ only in the extension they look for.
    env_->AddLoader(LoaderBase::AsLoader(std::make_shared<DirectoryLoader>("", ".lua")));
    env_->AddLoader(LoaderBase::AsLoader(std::make_shared<DirectoryLoader>("", ".lua.bytes")));
    env_->AddLoader(LoaderBase::AsLoader(std::make_shared<AddressableLoader>("Assets/", ".lua.bytes")));
  }
  if (SubAppSys::Global::isBundle && XLuaConfig::isXxtea) {
    // The cache needs the decoding wrapper as well: AddressableLoader stores the asset in it
    // before DecodableLoader deciphers the returned bytes, so cached text is still enciphered.
    auto xxtea = std::make_shared<const Base::Security::Cryptography::XxteaCryptograph>();
    env_->AddLoader(LoaderBase::AsLoader(std::make_shared<DecodableLoader>(
        xxtea, LoaderBase::AsLoader(std::make_shared<CacheLoader>("Assets/", ".lua.bytes")))));
    env_->AddLoader(LoaderBase::AsLoader(std::make_shared<DecodableLoader>(
        xxtea, LoaderBase::AsLoader(std::make_shared<AddressableLoader>("Assets/", ".lua.bytes")))));
  }
  // The environment already preloads lua-cjson as "cjson".
}

void XLuaManager::InitEventListener() {
  NetStateListener();
  FoldScreenChangeListener();
}

// Removing first keeps a single registration when OnInit runs again after a restart. This works
// because NetStateHandler returns the same handler object each time.
void XLuaManager::NetStateListener() {
  CustomEventListener::RemoveEventListener("CommonCallback", "NetState", NetStateHandler());
  CustomEventListener::AddEventListener("CommonCallback", "NetState", NetStateHandler());
}

// SendFoldScreenChange raises this same event on the local group, so its own dispatch also arrives
// at FoldHandler.
void XLuaManager::FoldScreenChangeListener() {
  CustomEventListener::RemoveEventListener(CustomEventListener::LocalGroup, "FOLD_SCREEN_CHANGE", FoldHandler());
  CustomEventListener::AddEventListener(CustomEventListener::LocalGroup, "FOLD_SCREEN_CHANGE", FoldHandler());
}

void XLuaManager::OnInit() {
  InitEventListener();
  InitFramework();
  InitModules();
  // The component outlives a restart, so it is looked up before one is added; DisposeAsync cleared
  // only the handle.
  LuaUpdater* updater = gameObject()->GetComponent<LuaUpdater>();
  if (!updater) updater = &gameObject()->AddComponent<LuaUpdater>();
  _luaUpdater = Engine::Handle<LuaUpdater>(updater);
  // Reads the frame functions before StartGame, so the two Init scripts must have defined them.
  // Globals that GameBase assigns later are not picked up.
  if (env_) updater->Restart(*env_);
  if (!hasGameStart_) StartGame();
}

void XLuaManager::InitFramework() { LoadScript("GameEngine.Framework.LuaScripts.Init", "Init"); }
void XLuaManager::InitModules() { LoadScript("GameEngine.Modules.Public.Init", "Init"); }

// SafeDoString swallows script errors, so hasGameStart_ becomes true even when GameBase.Start()
// failed. Scene events are registered last and therefore do not reach scripts while Start is
// running.
void XLuaManager::StartGame() {
  LoadScript("GameEngine.Framework.LuaScripts.GameBase", "GameBase");
  SafeDoString("GameBase.Start()", "chunk");
  hasGameStart_ = true;
  RegisterSceneEvents();
}

// Requests made while one is pending are dropped. The work waits for the end of the frame, so a
// script may call this and still return into its own environment.
void XLuaManager::Restart() {
  if (restartPending_) return;
  restartPending_ = true;
  Engine::Handle<XLuaManager> self(this);
  Engine::Async::MainLoop::Instance().Schedule(Engine::Async::FramePhase::EndOfFrame, [self] {
    auto* m = self.Get();
    if (!m) return;
    // The lambda captures nothing and takes the handle as a parameter: parameters are copied into
    // the coroutine frame, whereas captures would die with the temporary lambda at the first
    // suspension.
    [](Engine::Handle<XLuaManager> h) -> Engine::Async::Task<> {
      if (auto* mm = h.Get()) co_await mm->DisposeAsync();
      // Resolved again because the manager may have been destroyed during the wait.
      if (auto* mm = h.Get()) {
        mm->restartPending_ = false;
        mm->InitLuaEnv();
        mm->OnInit();
      }
    }(self).Forget();
  });
}

// Does nothing without an open environment. Callers get no sign of failure; errors appear only in
// the log.
void XLuaManager::SafeDoString(const std::string& script, const std::string& chunkName) {
  if (!env_ || env_->IsDisposed()) return;
  try {
    env_->DoString(script, chunkName);
  } catch (const std::exception& e) {
    LogLua(e);
  }
}

// LuaQuoted turns the name into a Lua string literal, so quotes or backslashes in it cannot break
// the chunk.
void XLuaManager::LoadScript(const std::string& moduleName, const std::string& chunkName) {
  SafeDoString("require(" + LuaQuoted(moduleName) + ")", chunkName);
}

// require returns the stored result for a module found in package.loaded; clearing the entry
// forces the file to be loaded and run again. References that scripts already hold to the old
// module are unaffected.
void XLuaManager::ReloadScript(const std::string& moduleName) {
  SafeDoString("package.loaded[" + LuaQuoted(moduleName) + "] = nil", "chunk");
  LoadScript(moduleName, "chunk");
}

// A missing GameBase table or function is skipped silently, so scripts may define just the
// callbacks they need. The lookup happens on each call, so a reloaded GameBase takes effect at
// once.
template <class... A>
void XLuaManager::CallGameBase(const char* function, const A&... args) {
  if (!env_ || env_->IsDisposed()) return;
  try {
    LuaTable gameBase = env_->Global().Get<LuaTable>("GameBase");
    if (gameBase.IsNil()) return;
    LuaFunction fn = gameBase.Get<LuaFunction>(function);
    if (fn.IsNil()) return;
    fn.Call<void>(args...);
  } catch (const std::exception& e) {
    LogLua(e);
  }
}

// The order loaded, unloaded, active changed is a contract with UnRegisterSceneEvents, which tells
// the kinds apart by position alone. The handlers hold a handle, not the bare pointer, so a late
// event after destruction is harmless.
void XLuaManager::RegisterSceneEvents() {
  Engine::Handle<XLuaManager> self(this);
  sceneHandlers_.push_back(SM::SceneManager::AddSceneLoaded([self](Scene s, LoadSceneMode m) {
    if (auto* x = self.Get()) x->OnSceneLoaded(s, m);
  }));
  sceneHandlers_.push_back(SM::SceneManager::AddSceneUnloaded([self](Scene s) {
    if (auto* x = self.Get()) x->OnSceneUnloaded(s);
  }));
  sceneHandlers_.push_back(SM::SceneManager::AddActiveSceneChanged([self](Scene p, Scene n) {
    if (auto* x = self.Get()) x->OnActiveSceneChanged(p, n);
  }));
}

void XLuaManager::UnRegisterSceneEvents() {
  for (std::size_t i = 0; i < sceneHandlers_.size(); ++i) {
    // Position modulo 3 gives the kind: index 4 gives 1, an unloaded handler from a second
    // registration. A new kind of event must change both this and RegisterSceneEvents.
    switch (i % 3) {
      case 0: SM::SceneManager::RemoveSceneLoaded(sceneHandlers_[i]); break;
      case 1: SM::SceneManager::RemoveSceneUnloaded(sceneHandlers_[i]); break;
      default: SM::SceneManager::RemoveActiveSceneChanged(sceneHandlers_[i]); break;
    }
  }
  // Makes a second call do nothing; both Dispose and OnDestroy come through here.
  sceneHandlers_.clear();
}

void XLuaManager::OnSceneLoaded(Scene scene, LoadSceneMode mode) {
  if (!hasGameStart_ || !env_) return;
  // Kept for the label that OnActiveSceneChanged builds, and stored before the script call so that
  // a failing script does not affect it.
  lastSceneName = scene.name();
  CallGameBase("OnSceneLoaded", scene, static_cast<int>(mode));
}

void XLuaManager::OnSceneUnloaded(Scene scene) {
  if (!hasGameStart_ || !env_) return;
  CallGameBase("OnSceneUnloaded", scene);
}

void XLuaManager::OnActiveSceneChanged(Scene previous, Scene next) {
  // Set before the guard, so it is updated even when no game is running. Key "shop", last loaded
  // scene "Home" and next scene "Map" give "shop:Home-Map".
  HiccupAgent::SetUserId(SubAppSys::SubAppInfo::CurrentModuleKey.value_or("") + ":" + lastSceneName + "-" +
                         next.name());
  if (!hasGameStart_ || !env_) return;
  CallGameBase("OnActiveSceneChanged", previous, next);
}

// The environment is ticked even before the game has started, but the back key reaches scripts
// only afterwards.
void XLuaManager::Update() {
  if (env_ && !env_->IsDisposed()) env_->Tick();
  if (BackKey::GetDown() && hasGameStart_) SafeDoString("GameBase.OnKeypadTapped()", "chunk");
}

void XLuaManager::OnApplicationFocus(bool hasFocus) {
  if (hasGameStart_ && env_) CallGameBase("OnApplicationFocus", hasFocus);
}

void XLuaManager::OnApplicationPause(bool paused) {
  if (hasGameStart_ && env_) {
    if (!env_->IsDisposed()) {
      bool hasGameBase = false;
      try {
        hasGameBase = !env_->Global().Get<LuaTable>("GameBase").IsNil();
      } catch (const std::exception& e) {
        LogLua(e);
      }
      // Leaves the whole method, so the fold check at the end is skipped too. A failed lookup
      // counts as a missing table.
      if (!hasGameBase) return;
    }
    CallGameBase("OnApplicationPause", paused);
  }
  // The screen may have changed while the application was paused, so the size is compared on
  // resume.
  if (!paused) SendFoldScreenChange();
}

void XLuaManager::SendFoldScreenChange() {
  using Lumeko::App::Info;
  const float w = static_cast<float>(Engine::Screen::width());
  const float h = static_cast<float>(Engine::Screen::height());
  // Only a screen wider than it is high is considered; portrait and square sizes leave the stored
  // size alone.
  if (!(w > h)) return;
  Engine::Vector2 stored = Info::ScreenSize();
  if (stored.x == 0 || stored.y == 0) {  // an unset size means the screen's own
    Info::SetScreenSize({w, h});
    stored = Info::ScreenSize();
  }
  // Both sides must differ by more than 0.1. From a stored 2400 by 1080, a screen of 2200 by 1080
  // sends nothing, while 2200 by 2000 stores the new size and sends the event.
  if (std::fabs(stored.y - h) > 0.1f && std::fabs(stored.x - w) > 0.1f) {
    Info::SetScreenSize({w, h});
    DispatchBoth("FOLD_SCREEN_CHANGE", SizeJson(Info::ScreenSize()));
  }
}

Engine::Routine XLuaManager::DelayedFoldScreenChangeComplete() {
  // The size is read after this wait, so the event reports what is stored by then, not the value
  // at the start.
  co_yield Engine::Wait::NextFrame;
  DispatchBoth("FOLD_SCREEN_CHANGE_COMPLETE", SizeJson(Lumeko::App::Info::ScreenSize()));
}

// Clearing the flag keeps a second call from running the quit script again and stops the gated
// callbacks; the environment itself stays open.
void XLuaManager::Exit() {
  if (env_ && hasGameStart_) {
    SafeDoString("GameBase.OnApplicationQuit()", "chunk");
    hasGameStart_ = false;
  }
}

// The order matters. GameBase.Dispose() needs the open environment, and the updater must let go of
// its functions before the close, since live callables make a strict one fail. The wait then lets
// calls in progress return, after which the manager may be gone, hence the handle.
Engine::Async::Task<> XLuaManager::DisposeAsync() {
  Engine::Handle<XLuaManager> self(this);
  if (hasGameStart_) SafeDoString("GameBase.Dispose()", "chunk");
  if (auto* u = _luaUpdater.Get()) u->OnDispose();
  _luaUpdater = {};
  co_await Engine::Async::EndOfFrame();
  if (auto* m = self.Get()) m->Dispose();
  // Zero means unset to SendFoldScreenChange, which then takes the screen's own size. This runs
  // even if the manager was destroyed during the wait.
  Lumeko::App::Info::SetScreenSize({0, 0});
}

void XLuaManager::Dispose() {
  if (env_) {
    // Goes through Retire because a script may still be on the stack here; scene handlers are
    // removed in the same call, without waiting for a parked environment.
    Retire(std::move(env_));
    env_.reset();
  }
  ClearGameObejctLuaData();
  UnRegisterSceneEvents();
}

void XLuaManager::OnDestroy() {
  UnRegisterSceneEvents();
  // A destroyed manager takes its states with it; none can be running by now at the end of a frame.
  if (env_) CloseNow(*env_);
  // Closed directly instead of through Retire: a callback scheduled now would find its handle
  // empty and close nothing.
  for (auto& env : retired_) CloseNow(*env);
  retired_.clear();
}

void XLuaManager::ClearGameObejctLuaData() { GameObjectExtension::DeleteAllLuaData(); }

bool XLuaManager::GetDebug() const { return Lumeko::App::Info::IsDebug; }

std::string XLuaManager::GetHotFixPath() const { return Modules::Native::NativeUtility::GetHotFixPath(3); }

Engine::Routine XLuaManager::ReCacheLua(std::vector<std::string> keys) {
  // Remembered so that the overload without arguments can load the same maps again.
  m_AssetsMap = keys;
  for (const auto& key : keys) {
    Engine::Routine step = CacheLua(key);
    co_yield std::move(step);
  }
}

Engine::Routine XLuaManager::ReCacheLua() {
  // Works on a copy, because m_AssetsMap may be replaced while the routine is suspended and the
  // loop's iterators would then dangle.
  std::vector<std::string> keys = m_AssetsMap;
  for (const auto& key : keys) {
    Engine::Routine step = CacheLua(key);
    co_yield std::move(step);
  }
}

// The key is taken by value so that it lives in the coroutine frame across suspensions. An unknown
// bundle or a refused load ends the routine quietly, without an error.
Engine::Routine XLuaManager::CacheLua(std::string assetMapKey) {
  using Modules::Addressable::AddressablesManager;
  using Modules::Addressable::AysncLoaderManger;
  if (!AddressablesManager::IsAssetBundleExist(assetMapKey)) co_return;
  auto loader = AysncLoaderManger::Instance().LoadAssetAsync(assetMapKey, Engine::Assets::AssetKind::Text);
  if (!loader) co_return;
  {
    // A named wait: the compiler mishandles temporaries that live across a suspension.
    Engine::WaitUntil wait{[loader] { return loader->IsDone(); }};
    co_yield std::move(wait);
  }
  auto text = std::dynamic_pointer_cast<Engine::Assets::TextAsset>(loader->asset);
  if (text) {
    std::vector<std::string> entries;
    const std::string& all = text->text();
    std::size_t start = 0;
    // Splits at line feeds and drops empty lines: "a", an empty line and "b" give two entries. The
    // condition allows start to equal the size, where nothing is pushed and the loop then ends.
    // Only the line feed is removed, so a carriage return would stay in the address.
    while (start <= all.size()) {
      std::size_t end = all.find('\n', start);
      if (end == std::string::npos) end = all.size();
      if (end > start) entries.push_back(all.substr(start, end - start));
      start = end + 1;
    }
    // The entries are copies, so the nested routine does not depend on the map asset's text; the
    // asset is released once that routine has finished.
    Engine::Routine nested = CacheLua(std::move(entries));
    co_yield std::move(nested);
    AysncLoaderManger::Instance().ReleaseAsset(text);
  }
  loader->Dispose();
}

// Finishes when the loader reports that it is done; individual addresses are not checked here.
Engine::Routine XLuaManager::CacheLua(std::vector<std::string> addresses) {
  auto loader = Modules::Addressable::AysncLoaderManger::Instance().LoadLuaAsync(addresses);
  if (!loader) co_return;
  Engine::WaitUntil wait{[loader] { return loader->IsDone(); }};
  co_yield std::move(wait);
}

namespace {

// Takes the routine and callback by value so that both live until the task ends. An empty callback
// is allowed.
Engine::Async::Task<> AwaitRoutine(Engine::Routine routine, std::function<void()> callback) {
  auto& tool = *Base::Tools::CoroutineTool::Instance();
  // A routine that threw ends the task with that exception (the caller sees what failed, not that
  // something did); the callback is skipped.
  Engine::RoutineAwaiter preload(tool, std::move(routine));
  // False covers two cases: the routine threw, and its exception is passed on, or it was stopped
  // without one, and a general error takes its place.
  if (!co_await preload) {
    if (auto error = preload.Error()) std::rethrow_exception(error);
    throw std::runtime_error("the Lua preload routine was stopped");
  }
  if (callback) callback();
}

}  // namespace

// The coroutine's work is done in AwaitRoutine; this overload only chooses the routine that first
// reads the address list from a map asset.
Engine::Async::Task<> XLuaManager::CacheLuas(std::string assetMapKey, std::function<void()> callback) {
  return AwaitRoutine(CacheLua(std::move(assetMapKey)), std::move(callback));
}

// Skips the map asset and loads the given addresses directly.
Engine::Async::Task<> XLuaManager::CacheLuas(std::vector<std::string> addresses, std::function<void()> callback) {
  return AwaitRoutine(CacheLua(std::move(addresses)), std::move(callback));
}

}  // namespace Lumeko::Framework::XLuas
