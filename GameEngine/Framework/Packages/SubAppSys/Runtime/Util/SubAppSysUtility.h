// Small host services for scripts and the download manager: host shared preferences, the module records
// of "child_package_list", entry and exit stamps, free space, the verify dialog, toasts, the age for
// statistics, opening a module in the host, and copying a built-in module on request.
//
// Invariants: every member answers on the main thread and none throws for a host failure (the documented
// defaults stand in). A record update reads the list afresh, merges and writes it back whole within one
// call; a record text or a stored list that does not read leaves the list as it was (logged, false).
//
// The host-only members are built into lumeko_host (SubAppSysUtility.cpp); the ones that need the module
// store (stamps, built-in copies) into lumeko_subapp_base (SubAppSysUtilityModules.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/StorageData.h"
#include "Platform/Async/Task.h"

namespace Lumeko::SubAppSys {

class SubAppSysUtility {
 public:
  static constexpr const char* CHILD_PACKAGE_LIST = "child_package_list";
  // Ids with their record texts, merged in this order.
  using RecordTexts = std::vector<std::pair<std::string, std::string>>;

  static void ShowToast(const std::string& value = "");
  static void ShowVerify(int kind = 3, const std::string& place = "0",
                         std::function<void(const std::string&)> callback = nullptr);
  // The integer view of "util/getAge4Umeng"; -1 on failure.
  static int GetAge4Umeng();
  // Free storage in bytes; -1 when the request fails or the answer is no number.
  static double GetSDAvailableSizeByte();
  static void SetSharedPreferences(const std::string& key, const std::string& value = "");
  // The stored text; defaultValue when the request fails or the text is empty.
  static std::string GetSharedPreferences(const std::string& key, const std::string& defaultValue = "{}");

  static bool SetSubModuleInfo(const std::optional<std::string>& id, const std::optional<std::string>& keyValueObject);
  static bool SetSubModuleInfos(const RecordTexts& infos);
  static StorageData MergeSubModuleInfo(const std::string& id, const StorageInfo& newItem, StorageData storageData);

  // A null id means SubAppInfo.CurrentModuleKey; built-in modules get no stamps. Never throws.
  static void ModuleEnter(const std::optional<std::string>& moduleId = std::nullopt);
  static void ModuleExit(const std::optional<std::string>& moduleId = std::nullopt);
  static bool IsNeedCopyBuildInModule(const std::string& moduleId);
  static Engine::Async::Task<bool> CopyBuildInModule(std::optional<std::string> moduleId = std::nullopt,
                                                     std::function<void(bool)> onComplete = nullptr);
  static void OpenCocosData(const std::vector<std::pair<std::string, std::string>>& infos);

 private:
  // Reads the stored list, merges every record and writes it back once; false (logged, nothing written)
  // when the stored list does not read.
  static bool MergeIntoStoredList(const std::vector<std::pair<std::string, StorageInfo>>& records);
};

}  // namespace Lumeko::SubAppSys
