// The one Lua environment of the process: created with its loader chain, booted, ticked every frame,
// given the app and scene events through the script table `GameBase`, restarted and disposed.
//
// Invariants:
//  - Every call into Lua made here is guarded: a failure is logged as "LUA: {0}\n {1}" and swallowed.
//  - A state is never closed while a call into it is on the stack: such a dispose (and the environment
//    a new one replaces) waits for the end of the frame. Restart always runs there.
//  - A dispose refused by the strict option is logged and then forced, so no state outlives its turn;
//    callables that survive it log and do nothing.
//  - The two bus listeners are registered exactly once, whatever the number of starts.
//  - Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameEngine/Framework/Packages/Log/Runtime/ILog.h"
#include "GameEngine/Framework/Scripts/Base/Singletons/MonoSingleton.h"
#include "GameEngine/Framework/Scripts/XLua/LuaScriptManager/LuaUpdater.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/Routine.h"
#include "Platform/Core/Scene.h"
#include "Platform/Core/SceneManager.h"
#include "Platform/Lua/LuaEnv.h"

namespace Lumeko::Framework::XLuas {

class XLuaManager : public Base::Singleton::MonoSingleton<XLuaManager> {
 public:
  using Scene = Engine::SceneManagement::Scene;
  using LoadSceneMode = Engine::SceneManagement::LoadSceneMode;

  static inline bool IsInit = false;
  static inline std::vector<std::string> m_AssetsMap;
  static const std::shared_ptr<Log::ILog>& _log();

  std::string lastSceneName = "NULL";
  bool HasGameStart() const { return hasGameStart_; }
  // The current environment, or null.
  Engine::Lua::LuaEnv* LuaEnvInstance() const { return env_.get(); }

  void InitLuaEnv();
  void OnInit();
  void InitEventListener();
  void InitFramework();
  void InitModules();
  void StartGame();
  // At the end of the frame: DisposeAsync, then InitLuaEnv and OnInit.
  void Restart();
  void SafeDoString(const std::string& script, const std::string& chunkName);
  void LoadScript(const std::string& moduleName, const std::string& chunkName);
  void ReloadScript(const std::string& moduleName);
  void RegisterSceneEvents();
  void UnRegisterSceneEvents();
  void OnSceneLoaded(Scene scene, LoadSceneMode mode);
  void OnSceneUnloaded(Scene scene);
  void OnActiveSceneChanged(Scene previous, Scene next);
  static void SendFoldScreenChange();
  void Exit();
  Engine::Async::Task<> DisposeAsync();
  void Dispose() override;
  void ClearGameObejctLuaData();

  static Engine::Routine ReCacheLua(std::vector<std::string> keys);
  static Engine::Routine ReCacheLua();
  static Engine::Routine CacheLua(std::string assetMapKey);
  static Engine::Routine CacheLua(std::vector<std::string> addresses);
  static Engine::Async::Task<> CacheLuas(std::string assetMapKey, std::function<void()> callback = {});
  static Engine::Async::Task<> CacheLuas(std::vector<std::string> addresses, std::function<void()> callback = {});

  void NetStateListener();
  void FoldScreenChangeListener();
  static Engine::Routine DelayedFoldScreenChangeComplete();
  bool GetDebug() const;
  std::string GetHotFixPath() const;

  // Whether a call into `env` is running (its main stack holds a frame).
  static bool IsRunning(const Engine::Lua::LuaEnv& env);

 protected:
  void Init() override;
  void Update() override;
  void OnApplicationFocus(bool hasFocus) override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override { Exit(); }
  void OnDestroy() override;

 private:
  template <class... A>
  void CallGameBase(const char* function, const A&... args);
  void LogLua(const std::exception& e);
  // Closes `env` (forcing a refused strict dispose); one still running waits for the end of the frame.
  void Retire(std::unique_ptr<Engine::Lua::LuaEnv> env);
  void CloseRetired();
  void CloseNow(Engine::Lua::LuaEnv& env);

  Engine::Handle<LuaUpdater> _luaUpdater;
  bool hasGameStart_ = false;
  std::unique_ptr<Engine::Lua::LuaEnv> env_;
  std::vector<std::unique_ptr<Engine::Lua::LuaEnv>> retired_;
  bool closeScheduled_ = false;
  bool restartPending_ = false;
  std::vector<std::uint64_t> sceneHandlers_;  // loaded, unloaded, active changed
};

}  // namespace Lumeko::Framework::XLuas
