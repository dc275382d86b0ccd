/*
 * Resolves a module id to a folder, answers from there whether the module is installed, complete
 * or out of date, and starts its download. Except for the temporary-folder delete and the built-in
 * test, the calls that take an id get their folder from GetSubAppResourceRoot, which tries the
 * built-in modules before the file system. Where it gives no root, the caller returns its neutral
 * answer: false, null, zero or "0.0.0". The object holds no state per module, so nothing here has
 * to be refreshed after an install or a delete.
 */
#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppManager.h"

#include <algorithm>
#include <filesystem>

#include "GameEngine/Framework/Packages/App/Info/AppConfig.h"
#include "GameEngine/Framework/Packages/App/Info/Info.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/BuildInModulesCtrl.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppDownloader.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppData.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/CacheModulesCtrl.h"
#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppManageUtil.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeProtocol.h"
#include "Platform/Types/Version.h"

namespace fs = std::filesystem;

namespace Lumeko::App {

using Modules::Native::NativeProtocol;
using SubAppSys::SubAppManageUtil;

namespace {
using U = SubAppManageUtil;
#ifdef NDEBUG
constexpr bool kDebugBuild = false;
#else
constexpr bool kDebugBuild = true;
#endif
}  // namespace

BundleSubAppManager::BundleSubAppManager()
    : isTestMode_(kDebugBuild), isNativeDebug_(App::Info::IsDebug),
      projectCode_(App::AppConfig::App()->GetString("project_name").value_or("")),
      resourceRoot_(U::Combine(U::PersistantDataPath, U::SUB_APP_FOLDER_NAME)),
      log_(Log::LogManager::GetTypeLogger("Lumeko.SubAppSys.BundleSubAppManager")) {}

// With NDEBUG defined the call does nothing, and isTestMode_ keeps the false it got in the
// constructor.
void BundleSubAppManager::SetIsTestMode(bool value) {
  if (kDebugBuild) isTestMode_ = value;
}

// The built-in lookup runs before the id check, so a built-in module's own root is returned
// whatever its id looks like.
std::optional<std::string> BundleSubAppManager::GetSubAppResourceRoot(const std::string& id) {
  if (auto m = BuildInModulesCtrl::GetBuildInModule(id)) return m->ResourceRoot();
  if (!U::IsSafeModuleId(id)) {
    log_->Error("not a module id: \"" + id + "\"");
    return std::nullopt;
  }
  return U::Combine(resourceRoot_, id);
}

void BundleSubAppManager::Delete(const std::string& id) {
  auto root = GetSubAppResourceRoot(id);
  if (!root) return;
  // A module used from the archive has no folder on the file system to delete.
  std::error_code ec;
  // The test reports trouble through ec and then counts as "no folder", while remove_all has no
  // error code and throws std::filesystem::filesystem_error to the caller.
  if (fs::is_directory(*root, ec)) fs::remove_all(*root);
}

void BundleSubAppManager::DeleteTemp(const std::string& id) {
  if (!U::IsSafeModuleId(id)) {
    log_->Error("DeleteTemp: not a module id: \"" + id + "\"");
    return;
  }
  std::string dir = U::Combine(U::DownloadPath(), id);
  std::error_code ec;
  if (fs::is_directory(dir, ec)) fs::remove_all(dir);
}

bool BundleSubAppManager::IsInstalled(const std::string& id) {
  auto root = GetSubAppResourceRoot(id);
  return root && U::IsValid(*root, false);
}

// A module that is not installed gives false, not true; ask IsInstalled to tell "current" from
// "absent".
Engine::Async::Task<bool> BundleSubAppManager::NeedsUpdate(const std::string& id) {
  auto root = GetSubAppResourceRoot(id);
  if (!root || !U::IsValid(*root, false)) co_return false;
  co_return BundleSubAppData::IsNeedUpdate(id, U::ReadData(*root));
}

// Passes in stages: the local record must hold a hash for "base" and for the current language,
// then the server's entry must leave nothing to download.
bool BundleSubAppManager::CheckMD5(const std::string& id, bool isToast) {
  auto root = GetSubAppResourceRoot(id);
  if (!root) return false;
  std::optional<BundlesSubAppDataCache> record;
  // For a registered staged module the merged record counts, so a language that is so far just
  // staged already satisfies the hash test below.
  if (auto cache = CacheModulesCtrl::GetCacheModule(id)) record = cache->GetMergeBundlesSubAppDat();
  else {
    try {
      record = U::ReadData(*root);
    } catch (const std::exception& e) {
      log_->Warn("CheckMD5 " + id, e);
      return false;
    }
  }
  for (const std::string& key : {std::string("base"), App::Info::Lang})
    if (!record || record->GetMD5(key).empty()) return false;
  auto server = BundleSubAppData::GetSubAppData(id);
  // Without a server entry there is nothing to compare with, so the local hashes alone decide.
  if (!server) return true;
  if (isToast && isNativeDebug_) {
    auto files = server->GetDownloadFiles(App::Info::Lang, false);
    for (const std::string& key : {std::string("base"), App::Info::Lang}) {
      bool listed = std::any_of(files.begin(), files.end(), [&](const KeyResourceModel& f) { return f.Key == key; });
      if (!listed) NativeProtocol::ShowToast("后台" + key + "未上传,请及时上传");
    }
  }
  return U::WillDownloadFiles(id, *root).empty();
}

bool BundleSubAppManager::IsBuildInModule(const std::string& id) { return BuildInModulesCtrl::IsBuildInModule(id); }

// Forget lets the task run on without an awaiter, so the returned object is the caller's handle on
// the download. A refused id gives null.
std::shared_ptr<ISubAppDownloadDetail> BundleSubAppManager::Download(const std::string& id) {
  auto root = GetSubAppResourceRoot(id);
  if (!root) return nullptr;
  auto downloader = std::make_shared<BundleSubAppDownloader>(id, *root);
  downloader->StartDownload().Forget();
  return downloader;
}

std::string BundleSubAppManager::LoadVsersion(const std::string& id) {
  if (auto m = BuildInModulesCtrl::GetBuildInModule(id)) return m->Version().VersionCode;
  auto root = GetSubAppResourceRoot(id);
  if (!root || !U::IsValid(*root, false)) return "0.0.0";
  return U::LoadVersion(*root, false);
}

std::int32_t BundleSubAppManager::GetModuleSizeByte(const std::string& id) {
  auto root = GetSubAppResourceRoot(id);
  return root ? U::GetModuleSizeByte(id, *root) : 0;
}

}  // namespace Lumeko::App
