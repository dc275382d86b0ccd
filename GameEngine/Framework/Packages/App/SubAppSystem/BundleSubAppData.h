// The sub-package server list of this run: fetched through the host's relayed requests, kept in the host
// preference "LK_SUB_APP_PACKAGE_DATA", and asked by the module store, the downloaders and the scenes.
//
// Invariants: main thread only. ServerData is replaced whole and only by a successful request (or by the
// stored copy while it is still null); a failed request leaves it and the stored copy as they were.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "GameEngine/Framework/Packages/SubAppSys/Runtime/BundlesSubAppDataCache.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/Data/BundleSubAppDataModel.h"
#include "Platform/Async/Task.h"

namespace Lumeko::App {

class BundleSubAppData {
 public:
  static constexpr const char* SAVE_KEY = "LK_SUB_APP_PACKAGE_DATA";

  static inline std::shared_ptr<BundleSubAppDataModel> ServerData;
  static inline bool HasData = false;

  static Engine::Async::Task<bool> RequestAsync(std::string packageName, std::string resourceType, std::string version);
  // The request; fails with the error of a reply record that lacks one of its arrays.
  static Engine::Async::Task<bool> RequestForSuccess(std::string packageName, std::string resourceType, std::string version);
  // Fire-and-forget; an error becomes a warning and false.
  static void Request(std::string packageName, std::string resourceTypeCode, std::string version,
                      std::function<void(bool)> action);
  static void RequestForLua(std::function<void(bool)> action);

  // The first record of that id; loads the stored copy first while ServerData is null.
  static std::optional<SubAppModel> GetSubAppData(const std::string& subAppId);
  static std::optional<SubAppModel> GetDataInfo(const std::string& subAppId);
  // The stored copy, or null (an unreadable copy is logged as fatal).
  static std::shared_ptr<BundleSubAppDataModel> LoadServerData();
  static void SaveServerData(const BundleSubAppDataModel& data);

  // The newer-version test of the module store; std::invalid_argument naming a version text that is
  // not 2 to 4 dotted numbers (a null or blank one counts as "0.0.0").
  static bool IsNeedUpdate(const std::string& subAppId, const std::optional<BundlesSubAppDataCache>& dataCache);
  // True unless the sub-app's server record has feature options; then whether their "banner" is 1.
  static bool IsSubAppNeedBaner(const std::string& subAppId);
  static void ShowToast(const std::string& value);

  static void ResetForTests();
};

}  // namespace Lumeko::App
