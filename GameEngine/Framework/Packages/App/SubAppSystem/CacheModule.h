// A staged update of an installed module: its staging folder under "app_temp" and the apply step.
#pragma once

#include <string>

#include "GameEngine/Framework/Packages/SubAppSys/Runtime/BundlesSubAppDataCache.h"
#include "Platform/Async/Task.h"

namespace Lumeko::App {

class CacheModule {
 public:
  std::string SubappID;
  std::string FolderName;

  std::string ResourceRoot() const { return ResourceRootFromPersistantData(); }
  std::string TempResourceRoot() const { return ResourceRootFromTemporaryCachePath(); }
  std::string ResourceRootFromPersistantData(const std::string& folderName = {}) const;
  std::string ResourceRootFromTemporaryCachePath(const std::string& folderName = {}) const;

  // Never fails: a missing or unreadable record gives a new one (unreadable also logs a warning).
  static BundlesSubAppDataCache ReadMD5(const std::string& resRoot);
  BundlesSubAppDataCache GetMergeBundlesSubAppDat() const;
  // The staging folder exists and its record is done and lists at least one hash.
  bool CheckCache2UpdateVersion() const;
  void CheckCopyFromCacheAssets();
  Engine::Async::Task<> CheckCopyFromCacheAssetsAsync();
  void TryCopyFromCacheAssetsFolderTask();
};

}  // namespace Lumeko::App
