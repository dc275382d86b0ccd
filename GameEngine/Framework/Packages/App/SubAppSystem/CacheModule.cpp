/*
 * Lays a staged update over the installed module folder. A staging folder counts as ready when its
 * record is marked done and lists hashes; the apply step then copies its files, writes one record
 * merged from both sides and deletes the staging folder. The merge has to be read before the
 * installed record is removed, and the merged record saved after the last file is in place. A file
 * system error leaves the apply step as an exception, before the staging folder is touched.
 */
#include "GameEngine/Framework/Packages/App/SubAppSystem/CacheModule.h"

#include <filesystem>

#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppManageUtil.h"
#include "Platform/Files/FileReplacer.h"

namespace fs = std::filesystem;

namespace Lumeko::App {

using SubAppSys::SubAppManageUtil;

namespace {
using U = SubAppManageUtil;
std::shared_ptr<Log::ILog> Logger() { return Log::LogManager::GetTypeLogger("Lumeko.SubAppSys.CacheModule"); }
}  // namespace

std::string CacheModule::ResourceRootFromPersistantData(const std::string& folderName) const {
  return U::Combine(U::Combine(U::PersistantDataPath, U::SUB_APP_FOLDER_NAME), folderName.empty() ? FolderName : folderName);
}
std::string CacheModule::ResourceRootFromTemporaryCachePath(const std::string& folderName) const {
  return U::Combine(U::SubAppCachePath(), folderName.empty() ? FolderName : folderName);
}

BundlesSubAppDataCache CacheModule::ReadMD5(const std::string& resRoot) {
  try {
    if (auto d = U::ReadData(resRoot)) return *d;
  } catch (const std::exception& e) {
    Logger()->Warn("ReadMD5 " + resRoot, e);
  }
  return {};
}

BundlesSubAppDataCache CacheModule::GetMergeBundlesSubAppDat() const {
  BundlesSubAppDataCache installed = ReadMD5(ResourceRoot());
  if (!U::DirectoryExists(TempResourceRoot(), false)) return installed;
  BundlesSubAppDataCache staged = ReadMD5(TempResourceRoot());
  // A staged record without a hash list changes nothing, not even the version or revision.
  if (!staged.KeyHashs) return installed;
  if (staged.VersionCode) installed.VersionCode = staged.VersionCode;
  if (staged.Revision) installed.Revision = staged.Revision;
  // Staged hashes are set key by key over the installed ones: installed base=A, en=B with staged
  // en=C merges to base=A, en=C.
  for (const auto& k : *staged.KeyHashs) installed.SetMD5(k.Key, k.FileHash);
  return installed;
}

bool CacheModule::CheckCache2UpdateVersion() const {
  if (!U::DirectoryExists(TempResourceRoot(), false)) return false;
  BundlesSubAppDataCache staged = ReadMD5(TempResourceRoot());
  return staged.KeyHashs && !staged.KeyHashs->empty() && staged.IsDownloadDone != 0;
}

void CacheModule::CheckCopyFromCacheAssets() {
  if (CheckCache2UpdateVersion()) TryCopyFromCacheAssetsFolderTask();
}

Engine::Async::Task<> CacheModule::CheckCopyFromCacheAssetsAsync() {
  CheckCopyFromCacheAssets();
  co_return;
}

void CacheModule::TryCopyFromCacheAssetsFolderTask() {
  // FolderName is a public field and becomes part of paths that are written to and deleted
  // recursively, so it is checked here again, whoever filled it.
  if (!U::IsSafeModuleId(FolderName)) {
    Logger()->Error("staged update refused, not a module id: " + FolderName);
    return;
  }
  const std::string p = ResourceRoot(), t = TempResourceRoot();
  if (!U::DirectoryExists(t, false)) return;
  // Both records must still be on disk here; read after the removal below, the merge would lose
  // the hashes of keys that are not staged.
  BundlesSubAppDataCache merged = GetMergeBundlesSubAppDat();
  // Until the merged record is written back the module reads as incomplete, so a failed apply is
  // retried at the next launch instead of passing as done.
  fs::remove(U::Combine(p, U::FILE_NAME_VERSION));
  fs::create_directories(p);
  for (const auto& e : fs::recursive_directory_iterator(t)) {
    if (!e.is_regular_file()) continue;
    // The staged record is skipped in the copy because it lists the staged keys alone; the merged
    // one is saved in its place at the end.
    std::string path = e.path().generic_string();
    // A writer killed while staging leaves its unfinished temporary; it is not part of the update.
    if (path.ends_with(U::FILE_NAME_VERSION) || Engine::Files::IsTemporaryName(e.path().filename().string())) continue;
    // The path below the staging folder is kept, so "lang/a.png" in t lands at "lang/a.png" in p.
    fs::path rel = fs::relative(e.path(), t);
    fs::path target = fs::path(p) / rel;
    fs::create_directories(target.parent_path());
    Engine::Files::ReplaceFileWithCopy(target, e.path());
  }
  // Saving comes before the removal: if the process ends between the two, the complete staging
  // folder is still there and can be applied again.
  U::SaveData(p, merged);
  fs::remove_all(t);
  Logger()->Info("CopyFromCacheAssetsFolder: " + t + " to " + p);
}

}  // namespace Lumeko::App
