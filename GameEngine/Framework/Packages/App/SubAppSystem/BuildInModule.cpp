/*
 * Decides whether a module is read from the package archive or from its copy in the persistent
 * folder, and makes that copy when it is needed. The freshness check compares versions or
 * revisions and, on request, language folders; its result, or the outcome of a copy, sets
 * UseStreamingAssetsPath, which ResourceRoot and Version then follow. The direct and the
 * task-based entry points end in the same copy routine, which holds a lock for the target folder
 * and writes the version file last. A copy that fails with an exception sends reads back to the
 * archive.
 */
#include "GameEngine/Framework/Packages/App/SubAppSystem/BuildInModule.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <algorithm>
#include <stdexcept>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppManageUtil.h"
#include "Platform/Async/WorkerPool.h"
#include "Platform/Files/SafePath.h"
#include "Platform/Types/Version.h"

namespace fs = std::filesystem;

namespace Lumeko::App {

using SubAppSys::SubAppManageUtil;

namespace {
using U = SubAppManageUtil;

std::shared_ptr<Log::ILog> Logger() { return Log::LogManager::GetTypeLogger("Lumeko.SubAppSys.BuildInModule"); }

// One lock per persistent folder: a script-started copy may meet the launch copy of the same module.
std::mutex& CopyLock(const std::string& folder) {
  // The guard protects only the map and is released on return. Entries are not erased, so the
  // returned reference stays valid while the caller waits on it.
  static std::mutex guard;
  static std::map<std::string, std::unique_ptr<std::mutex>> locks;
  std::lock_guard lock(guard);
  auto& m = locks[folder];
  if (!m) m = std::make_unique<std::mutex>();
  return *m;
}

// Every path with "/res" anywhere in it counts, so "m/res#lang_en" and "m/res/ui" give 2, while a
// folder whose last part is "res#lang_zh" is left out.
std::size_t CountLanguageFolders(const std::vector<std::string>& dirs) {
  std::size_t n = 0;
  for (const auto& d : dirs) {
    std::string name = d.substr(d.find_last_of('/') + 1);
    if (d.find("/res") != std::string::npos && name != "res#lang_zh") ++n;
  }
  return n;
}

void CopyAtomic(const std::string& archivePath, const std::string& target) {
  std::vector<std::uint8_t> bytes = U::ReadAllBytes(archivePath, true);
  U::WriteFileAtomic(target, std::string(bytes.begin(), bytes.end()));
}
}  // namespace

std::string BuildInModule::ResourceRoot() const {
  return UseStreamingAssetsPath ? ResourceRootFromStreamingAssets() : ResourceRootFromPersistantData();
}
std::string BuildInModule::ResourceRootFromStreamingAssets() const { return U::StreamingAssetDataPath + "/" + FolderName; }
std::string BuildInModule::ResourceRootFromPersistantData(const std::string& folderName) const {
  return U::PersistantDataPath + "/" + (folderName.empty() ? FolderName : folderName);
}

// Reads from whichever root is in use, so the answer can change after a check or a copy has
// switched UseStreamingAssetsPath.
SubAppVersionInfo BuildInModule::Version() const {
  std::string file = ResourceRoot() + "/" + U::FILE_NAME_VERSION;
  if (!U::FileExists(file, UseStreamingAssetsPath)) return {};
  auto json = LKJson::Deserialize(U::ReadAllText(file, UseStreamingAssetsPath));
  return SubAppVersionInfo::FromJson(json.get());
}

bool BuildInModule::CheckPer2SteamVersion(bool isRevision, bool isLangCheck) const {
  const std::string p = ResourceRootFromPersistantData(), a = ResourceRootFromStreamingAssets();
  if (!U::DirectoryExists(p, false) || !U::IsValid(p, false)) return false;
  SubAppVersionInfo pv;
  Engine::Version pVersion;
  try {
    pv = U::LoadSubAppVersionInfo(p, false);
    pVersion = Engine::Version::Parse(pv.VersionCode);
  } catch (const std::exception& e) {
    // A damaged persistent record must not block later starts: copy the module again.
    Logger()->Warn("persistent version of " + SubappID + " is unreadable, copying again", e);
    return false;
  }
  // The archive's record is read outside the try: an error in it goes to the caller, unlike a
  // damaged persistent one, which just means "not current".
  SubAppVersionInfo av = U::LoadSubAppVersionInfo(a, true);
  bool current = pVersion >= Engine::Version::Parse(av.VersionCode);
  // The revision test replaces the version result and asks for equality. Persistent 1.3.0 over
  // archive 1.2.0 is current by version, yet not by revision when the two revisions differ.
  if (isRevision) current = pv.Revision == av.Revision;
  if (!current || !isLangCheck) return current;
  std::size_t pCount = CountLanguageFolders(U::GetDirectories(p, "*", true, false));
  std::size_t aCount = U::DirectoryExists(a, true) ? CountLanguageFolders(U::GetDirectories(a, "*", true, true)) : 0;
  // More folders than the archive are fine, since a copy leaves other files of the persistent
  // folder in place. One folder against two in the archive means a language is lacking and the
  // module is not current.
  return pCount >= aCount;
}

// Only picks the root; nothing is copied, so a stale persistent folder means reading from the
// archive.
bool BuildInModule::CheckUseSteam() {
  UseStreamingAssetsPath = !CheckPer2SteamVersion(false, true);
  return UseStreamingAssetsPath;
}

void BuildInModule::CheckCopyFromStreamingAssets(bool isCheck, bool isRevision) {
  // With isCheck false the copy runs whatever the check says. CopyFromStreamingAssets returns true
  // on failure, which is just the value that keeps reads on the archive.
  if (CheckPer2SteamVersion(isRevision, true) && isCheck) UseStreamingAssetsPath = false;
  else UseStreamingAssetsPath = CopyFromStreamingAssets();
}

bool BuildInModule::CopyFromStreamingAssets() {
  try {
    TryCopyFromStreamingAssetsFolderTask();
    return false;
  } catch (const std::exception& e) {
    Logger()->Warn("CopyFromStreamingAssets failed: " + SubappID, e);
    return true;
  }
}

void BuildInModule::TryCopyFromStreamingAssetsFolderTask() {
  const std::string a = ResourceRootFromStreamingAssets(), p = ResourceRootFromPersistantData();
  // Held until the copy ends. A second caller for the same folder waits and then copies again,
  // because freshness is not tested here.
  std::lock_guard lock(CopyLock(p));
  // A module without an archive folder is no error; the persistent folder is left untouched.
  if (!U::DirectoryExists(a, true)) return;
  // "*": names without a "." are part of the module too.
  std::vector<std::string> files = U::GetFiles(a, true, "*", true);
  fs::create_directories(p);
  const std::string prefix = FolderName + "/";
  const std::string versionFile = p + "/" + U::FILE_NAME_VERSION, entriesFile = p + "/" + U::FILE_NAME_ENTRIES;
  // Without these two the folder reads as not current until the copy has ended.
  fs::remove(versionFile);
  // Removing a file that does not exist is no error for fs::remove, so a first copy passes; a real
  // failure throws before any module file is written.
  fs::remove(entriesFile);
  std::vector<std::pair<std::string, std::string>> last;
  for (const std::string& file : files) {
    std::string normalized = U::NormalizePath(file, true);
    if (!normalized.starts_with(prefix)) continue;
    // With FolderName "Kv2App/Main", the entry "Kv2App/Main/res/a.png" becomes "res/a.png" under
    // the persistent folder. An entry that resolves outside that folder, or to the folder itself,
    // ends the whole copy.
    auto inside = Engine::Files::JoinInside(p, normalized.substr(prefix.size()));
    if (!inside || *inside == fs::path(p)) throw std::runtime_error("archive entry leaves the module folder: " + file);
    std::string target = inside->string();
    if (target == versionFile || target == entriesFile) {
      last.emplace_back(normalized, target);
      continue;
    }
    CopyAtomic(normalized, target);
  }
  // entries.json before app.version.json: the version file marks the copy complete.
  std::sort(last.begin(), last.end(), [&](const auto& x, const auto& y) { return x.second == entriesFile && y.second != entriesFile; });
  for (const auto& [src, target] : last) CopyAtomic(src, target);
  Logger()->Info("CopyFromStreamingAssetsFolderTask: " + a + " to " + p);
}

Engine::Async::Task<> BuildInModule::TryCopyFromStreamingAssetsFolder() {
  // The lambda holds a bare this, so the module must stay alive until the awaited work has ended.
  co_await Engine::Async::RunOnWorker([this] { TryCopyFromStreamingAssetsFolderTask(); });
}

Engine::Async::Task<bool> BuildInModule::CopyFromStreamingAssetsAsync() {
  try {
    co_await TryCopyFromStreamingAssetsFolder();
    co_return false;
  } catch (const std::exception& e) {
    Logger()->Warn("CopyFromStreamingAssetsAsync failed: " + SubappID, e);
    co_return true;
  }
}

// UseStreamingAssetsPath is written only after the await, so code running meanwhile still reads
// from the former root.
Engine::Async::Task<bool> BuildInModule::CheckCopyFromStreamingAssetsAsync(bool isCheck, bool isRevision) {
  if (CheckPer2SteamVersion(isRevision, true) && isCheck) UseStreamingAssetsPath = false;
  else UseStreamingAssetsPath = co_await CopyFromStreamingAssetsAsync();
  co_return UseStreamingAssetsPath;
}

}  // namespace Lumeko::App
