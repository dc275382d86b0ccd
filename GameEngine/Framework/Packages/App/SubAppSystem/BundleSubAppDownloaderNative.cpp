/*
 * Fetches one archive through the host's downloader and watches it by polling. DownFileAsync
 * starts the transfer through the virtual NativeStartDownload, asks GetDownloadInfo every TimeStep
 * milliseconds and lets IsDownloadDone decide when to stop. The finished file is then checked
 * against the entry's hash on a worker before its path goes into zipFiles. curSpKey and
 * curDownloadFile name the current transfer so that a subclass's Stop can cancel it.
 */
#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppDownloaderNative.h"

#include <chrono>
#include <filesystem>

#include "GameEngine/Framework/Packages/App/SubAppSystem/PackageArchive.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/DL.h"
#include "Platform/Async/Awaiters.h"
#include "Platform/Async/WorkerPool.h"
#include "Platform/Text/Format.h"

namespace Lumeko::App {

using DownLoad::ErrorType;

void BundleSubAppDownloaderNative::NativeStartDownload(const std::string&, const std::string&, const std::string&) {}

std::shared_ptr<INativeDownloadInfo> BundleSubAppDownloaderNative::GetDownloadInfo(const std::string&, const std::string&,
                                                                                   const std::string&) {
  // With this default each poll counts as one without status, so the step ends in a timeout.
  return nullptr;
}

bool BundleSubAppDownloaderNative::IsDownloadDone(const INativeDownloadInfo&) { return false; }

Engine::Async::Task<bool> BundleSubAppDownloaderNative::DownFileAsync(std::string subAppId, std::string, KeyResourceModel entry) {
  auto self = shared_from_this();
  const std::string key = entry.Key.value_or("");
  if (downFileUrls.empty()) {
    Error(ErrorType::InternalError, "没有下载地址: " + key);
    co_return false;
  }
  for (;;) {
    // A reported or stopped download starts no further host download: nobody would cancel it.
    if (IsDone() || IsCancel()) co_return false;
    // Module "m1" and entry "base" give "m1_base"; the key stays the same when another address is
    // tried.
    curSpKey = subAppId + "_" + key;
    const std::string url = downFileUrls.front();
    auto path = ArchivePath(url, entry);
    if (!path) {
      Error(ErrorType::InternalError, "no safe archive path for " + key + " of " + subAppId);
      co_return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(*path).parent_path(), ec);
    NativeStartDownload(url, *path, curSpKey);
    // From here a stop has a path to cancel by; the cancel branch below empties it again.
    curDownloadFile = *path;
    log_->Info("down url: " + url + "  " + *path);

    std::shared_ptr<INativeDownloadInfo> last;
    int withoutStatus = 0;
    for (;;) {
      // Waiting comes first, so the host has one interval before it is asked about the transfer.
      auto wait = Engine::Async::Delay(std::chrono::milliseconds(TimeStep));
      co_await wait;
      if (IsCancel()) {
        curDownloadFile.clear();
        Error(ErrorType::Cancelled, "下载被取消");
        co_return false;
      }
      std::shared_ptr<INativeDownloadInfo> info;
      try {
        info = GetDownloadInfo(url, *path, curSpKey);
      } catch (const std::exception& e) {
        // An answer that throws leaves info null and is treated like no answer, so one bad reply
        // does not end the download.
        log_->Warn("download status of " + url + " does not read", e);
      }
      if (!info) {
        // Counts polls in a row: a single readable status sets it back to zero, so a slow transfer
        // that keeps answering never times out here.
        if (++withoutStatus >= kMaxPollsWithoutStatus) {
          Error(ErrorType::Timeout, "下载超时");
          co_return false;
        }
        continue;
      }
      withoutStatus = 0;
      last = info;
      if (info->GetState() == static_cast<std::int32_t>(NativeDownloadState::DownloadFail)) {
        int code = info->errorCode;
        if (code == -1005 || code == -999) Error(ErrorType::HttpError, "网络异常");
        else if (code == 408) Error(ErrorType::Timeout, "下载超时");
        else Error(ErrorType::UnKown, Engine::Text::Format("下载错误:{0}", code));
        // Leaves only the polling loop; the failure is already reported and the tests below end
        // the step.
        break;
      }
      downPercent = info->progress;
      float p = Progress();
      // Limits callbacks to real steps. With PercentStep 0.01, going from 40 to 41 percent raises
      // Progress by 0.008 and is held back, while 42 makes it 0.016 and is reported.
      if (p - LastProgress > PercentStep) {
        LastProgress = p;
        CallProgress(p);
      }
      if (IsDownloadDone(*info)) break;
    }
    // last is set here, because the polling loop is left by a break only after a status was read.
    if (last->errorCode != 0) {
      log_->Warn(Engine::Text::Format("download of {0} failed with {1}", url, last->errorCode));
      lastSize = receiveSize;
      downFileUrls.pop_front();
      if (!downFileUrls.empty()) continue;
      Error(std::to_string(last->errorCode));
      co_return false;
    }
    // Catches a failed state whose error code is 0, and a download that a callback ended
    // meanwhile.
    if (IsDone()) co_return false;
    // The host checks nothing: the archive is unpacked only when it is the one the list names.
    DownLoad::DL::CheckInit();
    bool matches = false;
    try {
      const std::string archive = *path, hash = entry.FileHash.value_or("");
      // Hashing runs on the worker with copies of path and hash, which keeps a large file from
      // blocking the main loop.
      auto check = Engine::Async::RunOnWorker([archive, hash] { return PackageArchive::Md5Matches(archive, hash); });
      matches = co_await check;
    } catch (const std::exception& e) {
      // matches stays false, so a file that cannot be read is handled as a mismatch.
      log_->Warn("checksum of " + *path, e);
    }
    if (!matches) {
      // The rejected file is deleted so that it does not stay at the path a later attempt will
      // use.
      std::filesystem::remove(*path, ec);
      Error(ErrorType::ChecksumMismatch, "校验码验证失败");
      co_return false;
    }
    // Hands the archive to the batch, which unpacks the front of this list.
    zipFiles.push_back(*path);
    finishedSize += entry.FileSize;
    co_return true;
  }
}

}  // namespace Lumeko::App
