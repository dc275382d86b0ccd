// The debug console's package page: the installed modules and the packages of the FTP package server as
// buttons that download and install them, and the module hash-check toggle. Created and registered once
// per debug launch.
//
// Invariants:
//  - Module ids from the server become path segments only when SubAppManageUtil::IsSafeModuleId passes;
//    others are skipped with a warning.
//  - An install unpacks into a sibling temporary folder and swaps it in only when every entry was
//    written, so a failed install keeps the installed module. A press while that package installs is
//    ignored and logged.
//  - Everything runs on the main loop.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Platform/Async/Task.h"
#include "Platform/DebugConsole/OptionContainer.h"
#include "Platform/DebugConsole/OptionDefinition.h"

namespace Lumeko::Modules::Debug {

class DebugConsoleOptions : public Engine::DebugConsole::OptionContainer,
                            public std::enable_shared_from_this<DebugConsoleOptions> {
 public:
  static inline std::shared_ptr<DebugConsoleOptions> Current;

  // Creates the container, stores it in Current and registers it with the console.
  static void OnStartup();

  // "列表刷新": replaces the package buttons with one per installed module and one per package offered.
  void UpdatPackageList();
  // "忽略版本校验".
  bool IgnoreMD5Check() const { return _ignoreMD5Check; }
  void SetIgnoreMD5Check(bool value);

  // Adds one package button (category "子包管理", priority 0) whose press installs `packageName`.
  void CreateOptions(const std::string& packageName, const std::string& title);
  // Unpacks the archive into `targetFolder` in the background; `callback` gets the percent after each
  // entry. Returns nothing; UnZipFileAsync is the same as a task.
  void UnZipFile(std::string archivePath, std::string targetFolder, std::function<void(float)> callback = {});
  static Engine::Async::Task<> UnZipFileAsync(std::string archivePath, std::string targetFolder,
                                              std::function<void(float)> callback = {});

  // A package button's titles while it installs: the percent clamped to 0..100, then truncated.
  static std::string DownloadTitle(const std::string& id, float percent);
  static std::string UnpackTitle(const std::string& id, float percent);

  // Derived values: the package server's folder of this project and platform (ends in "/"), and the
  // module store's root.
  static std::string PackageServer();
  static std::string RootPath();

  // The property-changed notifications a container carries; the page never raises them.
  std::vector<std::function<void(const std::string&)>> PropertyChanged;

  // The per-package buttons the page created last.
  std::vector<std::shared_ptr<Engine::DebugConsole::OptionDefinition>> _tempOptions;
  bool _ignoreMD5Check = false;

 private:
  void Install(const std::string& id, const std::weak_ptr<Engine::DebugConsole::OptionDefinition>& option);
  std::set<std::string> installing_;
};

LUMEKO_REFLECTABLE(DebugConsoleOptions);

}  // namespace Lumeko::Modules::Debug
