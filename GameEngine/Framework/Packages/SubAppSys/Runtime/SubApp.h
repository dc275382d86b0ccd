// One loaded sub-app: its id, launch arguments, version and chosen entry.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "GameEngine/Framework/Packages/Log/Runtime/ILog.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/SubAppLaunchArgs.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/SubAppLaunchMode.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/SubAppVersionInfo.h"
#include "Platform/Async/Task.h"

namespace Lumeko::App {

class SubApp : public std::enable_shared_from_this<SubApp> {
 public:
  // std::invalid_argument naming "id" for an empty id.
  SubApp(std::string id, SubAppLaunchMode mode, SubAppLaunchArgs launchArgs,
         std::optional<SubAppVersionInfo> version);

  // Blank key: the first entry; otherwise the first entry whose resKey matches ignoring case.
  std::optional<SubAppEntryData> GetEntry(const std::string& resKey) const;
  // Once: Starting, the entry chosen, then the installed preloader's Preload awaited.
  Engine::Async::Task<> StartupAsync();
  Engine::Async::Task<> UnloadAsync();

  bool IsRunning() const { return State == StateValue::Starting || State == StateValue::Running; }

  const std::string Id;
  StateValue State = StateValue::Loaded;
  SubAppLaunchMode LaunchMode;
  SubAppLaunchArgs LaunchArgs;
  std::optional<SubAppVersionInfo> VersionInfo;
  std::optional<SubAppEntryData> entry;

 private:
  std::shared_ptr<Log::ILog> log_;
};

}  // namespace Lumeko::App
