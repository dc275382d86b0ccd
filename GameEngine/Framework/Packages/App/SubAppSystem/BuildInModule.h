// One module shipped inside the package archive, and its copy-out into the persistent data folder.
//
// The copy-out never leaves a copy that passes the freshness check half-done: the persistent
// "app.version.json" and "entries.json" go first and come back last, every file is replaced whole through
// Engine::Files, and other files of the folder stay. One copy of a folder runs at a time.
#pragma once

#include <string>

#include "GameEngine/Framework/Packages/SubAppSys/Runtime/SubAppVersionInfo.h"
#include "Platform/Async/Task.h"

namespace Lumeko::App {

class BuildInModule {
 public:
  std::string SubappID;
  std::string FolderName;  // relative to either root: "Kv2App/Main", "Kv2Framework/Framework", ...
  bool UseStreamingAssetsPath = true;
  bool IsLaunchCopy = false;

  std::string ResourceRoot() const;
  std::string ResourceRootFromStreamingAssets() const;
  std::string ResourceRootFromPersistantData(const std::string& folderName = {}) const;
  std::string UpdateFolderName() const { return FolderName + ".new"; }
  std::string BackupFolderName() const { return FolderName + ".old"; }
  // From ResourceRoot; a missing file gives the default, a malformed one throws.
  SubAppVersionInfo Version() const;

  // The persistent copy is valid, its version file parses and it matches the archive's.
  bool CheckPer2SteamVersion(bool isRevision, bool isLangCheck) const;
  bool CheckUseSteam();
  void CheckCopyFromStreamingAssets(bool isCheck, bool isRevision);
  // false when the copy succeeded, true when it failed (logged as a warning).
  bool CopyFromStreamingAssets();
  void TryCopyFromStreamingAssetsFolderTask();
  Engine::Async::Task<> TryCopyFromStreamingAssetsFolder();
  Engine::Async::Task<bool> CopyFromStreamingAssetsAsync();
  Engine::Async::Task<bool> CheckCopyFromStreamingAssetsAsync(bool isCheck, bool isRevision);
};

}  // namespace Lumeko::App
