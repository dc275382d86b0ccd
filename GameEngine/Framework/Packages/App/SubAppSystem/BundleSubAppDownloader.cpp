/*
 * Runs a module update in three phases: fetch all stale archives, unpack them in the order they
 * were fetched, then write one record for the whole module. RunBatch drives the phases.
 * EngineDownFile appends each archive path to zipFiles, UnzipFiles walks that list, and SaveAllMD5
 * runs last. The awaited steps answer false once the download has been reported as ended, so the
 * batch then just returns. Stop only sets the token in cancellation_ and reports; the running
 * batch notices the token at its next check.
 */
#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppDownloader.h"

#include <chrono>
#include <stdexcept>

#include "GameEngine/Framework/Packages/App/Info/Info.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppData.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/PackageArchive.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/DL.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppManageUtil.h"
#include "Platform/Async/Awaiters.h"
#include "Platform/Async/WorkerPool.h"

namespace Lumeko::App {

using DownLoad::DL;
using DownLoad::ErrorType;
using SubAppSys::SubAppManageUtil;

BundleSubAppDownloader::BundleSubAppDownloader(std::string subAppId, std::string resRoot_)
    : BundleSubAppDownloaderCore(std::move(subAppId), std::move(resRoot_), "Lumeko.App.BundleSubAppDownloader") {}

// Adds up the same list that RunBatch takes, so the sum equals the later totalSize as long as the
// record and the server list do not change in between.
std::int64_t BundleSubAppDownloader::GetDownLoadFilesSize(const std::string&) const {
  std::int64_t sum = 0;
  for (const auto& f : SubAppManageUtil::WillDownloadFiles(SubAppId(), resRoot)) sum += f.FileSize;
  return sum;
}

Engine::Async::Task<> BundleSubAppDownloader::RunBatch() {
  zipFiles.clear();
  totalSize = lastSize = receiveSize = finishedSize = 0;
  downPercent = unzipPercent = 0;
  downFileInfos.clear();
  DL::defaultRequestTimeout = 10;
  // The full total must be known before the first download, because the engine step divides by
  // totalSize to get downPercent.
  for (auto& f : SubAppManageUtil::WillDownloadFiles(SubAppId(), resRoot)) {
    totalSize += f.FileSize;
    downFileInfos.push_back(std::move(f));
  }
  // A module with nothing out of date ends as a failure, so onComplete receives false here and not
  // true.
  if (downFileInfos.empty()) {
    auto wait = Engine::Async::Delay(std::chrono::milliseconds(100));
    co_await wait;
    Error("没有可以下载的内容");
    co_return;
  }
  std::function<bool()> cancelled = [this] { return cancellation_.IsCancellationRequested(); };
  while (!downFileInfos.empty()) {
    // The entry is copied and leaves the queue only after its archive has arrived.
    KeyResourceModel entry = downFileInfos.front();
    downFileUrls.assign(entry.DownloadUrls.begin(), entry.DownloadUrls.end());
    auto step = EngineDownFile(entry, 100, cancelled, nullptr);
    if (!co_await step) co_return;
    downFileInfos.pop_front();
  }
  auto unzip = UnzipFiles(resRoot);
  if (!co_await unzip) co_return;
  // UnzipFiles does not look at the token, so a stop during unpacking takes effect here, before
  // the record is written.
  if (cancellation_.IsCancellationRequested()) co_return;  // the stop has reported
  if (!SaveAllMD5()) co_return;
  Succeed();
  DL::defaultRequestTimeout = 10;
}

Engine::Async::Task<bool> BundleSubAppDownloader::UnzipFiles(std::string root) {
  // Keeps the downloader alive across the waits, since a progress callback may drop the owner's
  // last reference.
  auto self = shared_from_this();
  try {
    const std::size_t count = zipFiles.size();
    for (std::size_t i = 0; i < count; ++i) {
      auto wait = Engine::Async::Delay(std::chrono::milliseconds(100));
      co_await wait;
      const std::string archive = zipFiles[i];
      log_->Info("unzip file: " + archive);
      // The worker gets copies of the path and root and touches no member. Target names are
      // collected there and logged after the batch resumes.
      auto unpack = Engine::Async::RunOnWorker([archive, root] {
        std::vector<std::string> targets;
        auto refused = PackageArchive::Unpack(archive, root, [&](const std::string& t) { targets.push_back(t); });
        return std::make_pair(std::move(targets), std::move(refused));
      });
      auto result = co_await unpack;
      for (const auto& t : result.first) log_->Info("targetPath: " + t);
      for (const auto& name : result.second) log_->Warn("unzip: \"" + name + "\" does not lie inside " + root + "; not written");
      // With three archives this gives 33, 66 and 100. As downloads are finished by now, Progress
      // moves only through its last fifth.
      unzipPercent = static_cast<std::int32_t>((i + 1) * 100 / count);
      CallProgress(Progress());
    }
    co_return true;
  } catch (const std::exception& e) {
    Error(FailureOf(e));
    log_->Warn("unzip failed", e);
    co_return false;
  }
}

bool BundleSubAppDownloader::SaveAllMD5() {
  try {
    BundlesSubAppDataCache record;
    record.IsDownloadDone = 1;
    // A missing server record is thrown so that it takes the same report path as a failed write.
    auto server = BundleSubAppData::GetSubAppData(SubAppId());
    if (!server) throw std::runtime_error("no server record of " + SubAppId());
    record.VersionCode = server->VersionCode;
    record.LowestMainVersion = server->LowestMainVersion;
    record.KeyHashs.emplace();
    // The hashes come from the server's list and not from the entries just fetched, because this
    // record replaces the old one and must also name files that were already current.
    for (const auto& f : server->GetDownloadFiles(Info::Lang, false))
      record.KeyHashs->push_back(KeyHash{f.Key.value_or(""), f.FileHash.value_or("")});
    SubAppManageUtil::SaveData(resRoot, record);
    return true;
  } catch (const std::exception& e) {
    Error(FailureOf(e));
    log_->Warn("SaveAllMD5 " + SubAppId(), e);
    return false;
  }
}

void BundleSubAppDownloader::Stop() {
  // The token is set before the report, so code run by onComplete already finds the download
  // cancelled.
  cancellation_.Cancel();
  Error(ErrorType::Cancelled, "下载被主动取消");
}

void BundleSubAppDownloader::Dispose() {
  // Stop may call onComplete, which can release the last outside reference; the callbacks are
  // cleared only afterwards so that the cancellation still reaches them.
  auto self = shared_from_this();
  Stop();
  onProgress = nullptr;
  onComplete = nullptr;
}

}  // namespace Lumeko::App
