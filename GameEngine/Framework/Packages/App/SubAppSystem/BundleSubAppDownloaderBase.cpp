/*
 * Updates a module one entry at a time, keeping the record on disk in step with the work. For each
 * entry RunBatch clears its hash, lets the subclass fetch the archive through DownFileAsync,
 * unpacks it and stores the server's hash. DownFileAsync hands its result over in zipFiles, and a
 * false answer from a step means the batch must simply return. The entry stays at the front of
 * downFileInfos until its hash is stored, and the percent and the done mark are both worked out
 * from that queue length.
 */
#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppDownloaderBase.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppData.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/PackageArchive.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/DL.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/DownloadErrorException.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppManageUtil.h"
#include "Platform/Async/Awaiters.h"
#include "Platform/Async/WorkerPool.h"

namespace fs = std::filesystem;

namespace Lumeko::App {

using DownLoad::DL;
using DownLoad::DownloadErrorException;
using DownLoad::ErrorType;
using SubAppSys::SubAppManageUtil;

BundleSubAppDownloaderBase::BundleSubAppDownloaderBase(std::string subAppId, std::string resRoot_)
    : BundleSubAppDownloaderCore(std::move(subAppId), std::move(resRoot_), "Lumeko.App.BundleSubAppDownloaderBase") {}

Engine::Async::Task<> BundleSubAppDownloaderBase::RunBatch() {
  downFileInfos.clear();
  totalSize = lastSize = receiveSize = finishedSize = 0;
  downPercent = unzipPercent = 0;
  // Remembers the network kind at the start, which IsChangeInternet later compares with the
  // current one.
  LastIntertStatus = GetIntertStatus();
  DL::defaultRequestTimeout = 10;
  RefillEntries();
  bool baseOutOfDate = std::any_of(downFileInfos.begin(), downFileInfos.end(),
                                   [](const KeyResourceModel& f) { return f.Key.value_or("") == "base"; });
  if (baseOutOfDate) {
    fs::remove_all(resRoot);
    // With the record gone every entry of the module is out of date, whatever was current before.
    RefillEntries();
  }
  if (downFileInfos.empty()) {
    auto wait = Engine::Async::Delay(std::chrono::milliseconds(100));
    co_await wait;
    Error(ErrorType::DataEmpty, "没有下载内容");
    co_return;
  }
  // Summed only after the possible second refill, so a reset module counts every entry it is going
  // to fetch.
  for (const auto& f : downFileInfos) totalSize += f.FileSize;
  // Fixed here because the queue shrinks while the percent still needs the original count.
  const std::int64_t total = static_cast<std::int64_t>(downFileInfos.size());
  const std::string id = SubAppId();
  while (!downFileInfos.empty()) {
    KeyResourceModel entry = downFileInfos.front();
    const std::string key = entry.Key.value_or("");
    downFileUrls.assign(entry.DownloadUrls.begin(), entry.DownloadUrls.end());
    // Emptied for each entry, so that front() below is this entry's archive and an empty list
    // shows that the step delivered none.
    zipFiles.clear();
    if (auto step = onStartStep) step(key);
    // Written before the download begins: if the process ends during the fetch or the unpacking,
    // this entry still reads as missing and the module as not done.
    SaveMD5(resRoot, key, "", false);
    auto step = DownFileAsync(id, resRoot, entry);
    if (!co_await step) co_return;
    if (zipFiles.empty()) {
      Error(ErrorType::InternalError, "no archive for " + key);
      co_return;
    }
    auto unzip = UnzipFile(zipFiles.front(), resRoot);
    if (!co_await unzip) co_return;
    const std::int64_t remaining = static_cast<std::int64_t>(downFileInfos.size());
    // The current entry is still queued, hence the + 1. With three entries, remaining runs 3, 2, 1
    // and the percent 33, 66, 100.
    unzipPercent = static_cast<std::int32_t>((total - remaining + 1) * 100 / total);
    // remaining == 1 means this is the last entry, and only then does the record become done.
    if (!SaveMD5(resRoot, key, entry.FileHash.value_or(""), remaining == 1)) {
      Error(lastSaveError_ ? lastSaveError_ : std::make_shared<std::runtime_error>("record write failed"));
      co_return;
    }
    downFileInfos.pop_front();
    // Called after the hash is on disk, so a listener that reads the record finds the entry
    // complete.
    if (auto step = onCompleteStep) step(key);
  }
  if (IsCancel()) co_return;  // the stop has reported
  Succeed();
  DL::defaultRequestTimeout = 5;
}

void BundleSubAppDownloaderBase::RefillEntries() {
  downFileInfos.clear();
  for (auto& f : SubAppManageUtil::WillDownloadFiles(SubAppId(), resRoot)) downFileInfos.push_back(std::move(f));
}

void BundleSubAppDownloaderBase::SetSetpCallbacks(StepCallback startStep, StepCallback completeStep) {
  onStartStep = std::move(startStep);
  onCompleteStep = std::move(completeStep);
}

// Leaves zipFiles empty, so a subclass that does not override this ends its batch with the "no
// archive" failure.
Engine::Async::Task<bool> BundleSubAppDownloaderBase::DownFileAsync(std::string, std::string, KeyResourceModel) {
  co_return true;
}

bool BundleSubAppDownloaderBase::SaveMD5(const std::string& root, const std::string& key, const std::string& hash,
                                         bool isDownloadDone) {
  try {
    // Reads, changes and rewrites the record, so hashes of the other entries survive; a missing
    // record starts out blank.
    auto record = SubAppManageUtil::ReadData(root).value_or(BundlesSubAppDataCache{});
    // The versions belong to the module as a whole and are taken over with "base" only. Without a
    // server record they stay as they were.
    if (key == "base") {
      if (auto server = BundleSubAppData::GetSubAppData(SubAppId())) {
        record.DimensionID = server->DimensionID;
        record.VersionCode = server->VersionCode;
        record.LowestMainVersion = server->LowestMainVersion;
        if (server->DimensionID.value_or("") == "1") record.Revision = server->DefaultResource.FileHash;
      }
    }
    record.SetMD5(key, hash);
    // Each write sets the mark anew, so saving an entry without the flag takes back an earlier
    // done.
    record.IsDownloadDone = isDownloadDone ? 1 : 0;
    SubAppManageUtil::SaveData(root, record);
    return true;
  } catch (const std::exception& e) {
    log_->Warn("SaveMD5 " + SubAppId() + " " + key, e);
    // Kept for RunBatch, which reports it if the write of the finished hash fails.
    lastSaveError_ = FailureOf(e);
    return false;
  }
}

Engine::Async::Task<bool> BundleSubAppDownloaderBase::UnzipFile(std::string filePath, std::string dir) {
  auto self = shared_from_this();
  log_->Info("unzip file: " + filePath);
  Failure failure;
  try {
    // Path and folder are captured by value, so the worker does not depend on the downloader's
    // members.
    auto unpack = Engine::Async::RunOnWorker([filePath, dir] { return PackageArchive::Unpack(filePath, dir); });
    auto refused = co_await unpack;
    // A refused name is only logged; the rest of the archive still counts as unpacked.
    for (const auto& name : refused) log_->Warn("unzip: \"" + name + "\" does not lie inside " + dir + "; not written");
  } catch (const std::exception& e) {
    failure = FailureOf(e);
  }
  if (!failure) co_return true;
  log_->Warn(std::string("unzip failed: ") + filePath + ": " + failure->what());
  Error(failure);
  co_return false;
}

void BundleSubAppDownloaderBase::Stop() {
  // Cancel comes first, so a subclass's IsCancel is already true when the report runs onComplete.
  Cancel();
  Error(ErrorType::Cancelled, "下载被主动取消");
}

void BundleSubAppDownloaderBase::Dispose() {
  auto self = shared_from_this();
  // The callbacks are dropped after the stop, which lets a download still running deliver its
  // final onComplete(false).
  Stop();
  onProgress = nullptr;
  onComplete = nullptr;
  onCompleteStep = nullptr;
}

}  // namespace Lumeko::App
