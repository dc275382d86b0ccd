// The process-wide registry of loaded sub-apps and its pluggable loader, preloader and module store.
//
// Main thread only. The registry owns its SubApps; a sub-app leaves the list when it is unloaded. The
// slots are filled once by the launch procedure; manager pass-throughs give fixed answers without one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GameEngine/Framework/Packages/SubAppSys/Runtime/ISubAppLoader.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/ISubAppManager.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/ISubAppResPreloader.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/SubApp.h"

namespace Lumeko::App {

class SubAppSystem {
 public:
  struct IOCShell {
    IOCShell() = default;
    IOCShell(std::shared_ptr<ISubAppLoader> l, std::shared_ptr<ISubAppResPreloader> p, std::shared_ptr<ISubAppManager> m)
        : subAppLoader(std::move(l)), subAppResPreloader(std::move(p)), subAppManager(std::move(m)) {}
    std::shared_ptr<ISubAppLoader> subAppLoader;
    std::shared_ptr<ISubAppResPreloader> subAppResPreloader;
    std::shared_ptr<ISubAppManager> subAppManager;
  };

  static void Configure(const std::function<void(IOCShell&)>& action);
  static IOCShell& Shell();
  // Throws std::runtime_error "请提前设置好SubAppLoader" when no loader is installed.
  static ISubAppLoader& Loader();
  static std::shared_ptr<ISubAppManager> Manager();
  static std::shared_ptr<ISubAppManager> GetSubAppManager() { return Manager(); }

  static const std::vector<std::shared_ptr<SubApp>>& LoadedSubApps();
  static std::shared_ptr<SubApp> CurrentSubApp();
  static void SetCurrentSubApp(std::shared_ptr<SubApp> subApp);
  static std::shared_ptr<SubApp> GetSubApp(const std::string& id);

  static Engine::Async::Task<std::shared_ptr<SubApp>> CreateAsync(std::string id, SubAppLaunchMode mode);
  static Engine::Async::Task<std::shared_ptr<SubApp>> LaunchAsync(std::string id, SubAppLaunchMode mode);
  static void Launch(const std::string& id, SubAppLaunchMode mode);
  static Engine::Async::Task<bool> UnloadAsync(std::string id);
  static Engine::Async::Task<> UnloadAsync(std::shared_ptr<SubApp> subApp);
  static bool Unload(const std::string& id);
  static void Unload(const std::shared_ptr<SubApp>& subApp);
  static bool IsSubAppValid(const std::shared_ptr<SubApp>& subApp);
  static void Clear();
  static void ClearAsync();
  static Engine::Async::Task<> TrySwitch(std::shared_ptr<SubApp> subApp);

  static std::shared_ptr<ISubAppDownloadDetail> Download(const std::string& id);
  static bool IsInstalled(const std::string& id);
  static void Delete(const std::string& id);
  static void DeleteTemp(const std::string& id);
  static Engine::Async::Task<bool> NeedsUpdate(std::string id);
  static bool CheckMD5(const std::string& id, bool isToast);
  static bool IsBuildInModule(const std::string& id);
  static std::string LoadVsersion(const std::string& id);
  static std::int32_t GetModuleSizeMB(const std::string& id);
  static std::optional<std::string> GetSubAppResourceRoot(const std::string& id);

  static inline bool ignoreCheckMD5 = false;

  // Empties the slots, the list and the current sub-app (tests only).
  static void ResetForTests();
};

}  // namespace Lumeko::App
