// What of a module is still to download: the server's list against the module's record.
#include <algorithm>
#include <exception>
#include <limits>

#include "GameEngine/Framework/Packages/App/Info/Info.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppData.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/CacheModulesCtrl.h"
#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppManageUtil.h"

namespace Lumeko::SubAppSys {

// Returns the server's files that the local record does not confirm by hash. An unknown module
// gives an empty list, which looks the same as nothing left to download.
std::vector<App::KeyResourceModel> SubAppManageUtil::WillDownloadFiles(const std::string& subAppId, const std::string& resRoot) {
  auto server = App::BundleSubAppData::GetSubAppData(subAppId);
  if (!server) return {};
  auto files = server->GetDownloadFiles(App::Info::Lang, false);
  std::optional<App::BundlesSubAppDataCache> record;
  // The cached module's record takes precedence; the file under resRoot is read only when no
  // module is cached.
  if (auto cache = App::CacheModulesCtrl::GetCacheModule(subAppId)) {
    record = cache->GetMergeBundlesSubAppDat();
  } else {
    try {
      record = ReadData(resRoot);
    } catch (const std::exception& e) {
      Log::LogManager::GetTypeLogger("Lumeko.SubAppSys.SubAppManageUtil")
          ->Warn("the record of " + subAppId + " does not read; every file counts as missing", e);
    }
  }
  // Without a record nothing can be confirmed, so the full list is returned.
  if (!record) return files;
  std::vector<App::KeyResourceModel> out;
  // A file is skipped only when its hash equals the recorded one; a file for which the server
  // gives no hash is listed each time.
  for (auto& f : files)
    if (!f.FileHash || record->GetMD5(f.Key.value_or("")) != *f.FileHash) out.push_back(std::move(f));
  return out;
}

std::int32_t SubAppManageUtil::GetModuleSizeByte(const std::string& subAppId, const std::string& resRoot) {
  // Sizes come from the server: a sum past 32 bits (or below zero) must not wrap into a wrong answer.
  std::int64_t sum = 0;
  for (const auto& f : WillDownloadFiles(subAppId, resRoot)) {
    std::int64_t size = std::max<std::int64_t>(f.FileSize, 0);
    // The room left is compared before adding, so the addition itself cannot overflow.
    sum = size > std::numeric_limits<std::int64_t>::max() - sum ? std::numeric_limits<std::int64_t>::max() : sum + size;
  }
  // Sizes of 2000000000 and 1000000000 sum to 3000000000 and are reported as 2147483647.
  return static_cast<std::int32_t>(std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace Lumeko::SubAppSys
