/*
 * Holds the shared frame around a batch: StartDownload runs the subclass's RunBatch and turns any
 * escaping exception into a report. Error and Succeed both lead to Finish, and isDone_ lets only
 * the first of them through. EngineDownFile fetches one entry, trying the addresses in
 * downFileUrls in turn, and updates the byte counters from which downPercent and then Progress are
 * computed. Callers must fill downFileUrls before each step and reset the counters before each
 * batch.
 */
#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppDownloaderCore.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "GameEngine/Framework/Packages/App/Info/AppUtil.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/PackageArchive.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/DL.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/DownloadErrorException.h"
#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppManageUtil.h"
#include "Platform/Async/Awaiters.h"
#include "Platform/Text/Format.h"

namespace fs = std::filesystem;

namespace Lumeko::App {

using DownLoad::DL;
using DownLoad::DownloadErrorException;
using DownLoad::ErrorType;
using SubAppSys::SubAppManageUtil;

BundleSubAppDownloaderCore::BundleSubAppDownloaderCore(std::string subAppId, std::string resRoot_, const char* loggerName)
    : resRoot(std::move(resRoot_)), log_(Log::LogManager::GetTypeLogger(loggerName)), subAppId_(std::move(subAppId)) {
  std::error_code ec;
  fs::create_directories(resRoot, ec);
  // A folder that cannot be created is only logged, so construction succeeds and the trouble shows
  // up when the batch writes.
  if (ec) log_->Warn("cannot create " + resRoot + ": " + ec.message());
}

Engine::Async::Task<> BundleSubAppDownloaderCore::StartDownload() {
  auto self = shared_from_this();  // the owner may let go inside a callback
  Failure failure;
  try {
    auto batch = RunBatch();
    co_await batch;
  } catch (const std::exception& e) {
    // The failure is carried out of the handler and reported below, after the batch has fully
    // unwound.
    failure = FailureOf(e);
  } catch (...) {
    failure = std::make_shared<std::runtime_error>("unknown failure");
  }
  if (failure) {
    log_->Warn("download of " + SubAppId() + " failed: " + failure->what());
    Error(failure);
  }
}

float BundleSubAppDownloaderCore::Progress() const {
  // Downloading weighs four fifths and unpacking one fifth: 50 and 0 give 0.4, 100 and 50 give
  // 0.9.
  float p = (0.8f * static_cast<float>(downPercent) + 0.2f * static_cast<float>(unzipPercent)) / 100.0f;
  if (std::isnan(p)) return 0;
  return std::clamp(p, 0.0f, 1.0f);
}

void BundleSubAppDownloaderCore::SetCallbacks(ProgressCallback progress, CompleteCallback complete) {
  onProgress = std::move(progress);
  onComplete = std::move(complete);
}

void BundleSubAppDownloaderCore::CallProgress(float p) const {
  // The copy keeps the function alive if the callback itself clears or replaces onProgress.
  if (auto callback = onProgress) callback(p);
}

ISubAppDownloadDetail::Failure BundleSubAppDownloaderCore::FailureOf(const std::exception& e) {
  // Copying as the derived type keeps the error type; a plain runtime_error would carry only the
  // text.
  if (auto* d = dynamic_cast<const DownloadErrorException*>(&e)) return std::make_shared<DownloadErrorException>(*d);
  return std::make_shared<std::runtime_error>(e.what());
}

void BundleSubAppDownloaderCore::Error(Failure failure) {
  // Stored before the test, so a late failure still replaces the earlier one. After Stop, for
  // example, the polling step reports its own cancel text: Exception changes, but onComplete is
  // not called again.
  exception_ = std::move(failure);
  if (isDone_) return;
  // Set before the callbacks run, so a handler that calls Stop or Dispose comes back into Error
  // and returns at the test above.
  isDone_ = true;
  Finish(false);
}

void BundleSubAppDownloaderCore::Error(const std::string& text) { Error(std::make_shared<std::runtime_error>(text)); }

void BundleSubAppDownloaderCore::Error(ErrorType type, const std::string& text) {
  Error(std::make_shared<DownloadErrorException>(type, text));
}

void BundleSubAppDownloaderCore::Succeed() {
  // A success arriving after a stop or failure is dropped and leaves the percents alone.
  if (isDone_) return;
  isDone_ = true;
  downPercent = unzipPercent = 100;
  Finish(true);
}

void BundleSubAppDownloaderCore::Finish(bool success) {
  // A handler may release the last outside reference between Raise and the onComplete call.
  auto self = shared_from_this();
  complete_.Raise();
  if (auto callback = onComplete) callback(success);
}

std::optional<std::string> BundleSubAppDownloaderCore::ArchivePath(const std::string& url, const KeyResourceModel& entry) const {
  auto name = PackageArchive::FileName(url, entry.Key.value_or(""));
  // The name check and the id check together keep the path inside the download folder; either one
  // failing yields none.
  if (!name || !SubAppManageUtil::IsSafeModuleId(subAppId_)) return std::nullopt;
  return SubAppManageUtil::Combine(SubAppManageUtil::Combine(SubAppManageUtil::DownloadPath(), subAppId_), *name);
}

std::int32_t BundleSubAppDownloaderCore::GetIntertStatus() {
  if (!AppUtil::IsNetEnabled()) return 0;
  return AppUtil::IsWifiEnabled() ? 2 : 1;
}

Engine::Async::Task<bool> BundleSubAppDownloaderCore::EngineDownFile(KeyResourceModel entry, int pollMs,
                                                                     std::function<bool()> cancelled,
                                                                     std::function<bool()> networkChanged) {
  auto self = shared_from_this();
  const std::string key = entry.Key.value_or("");
  // Without this test front() below would be called on an empty queue.
  if (downFileUrls.empty()) {
    Error(ErrorType::InternalError, "没有下载地址: " + key);
    co_return false;
  }
  try {
    // Each pass tries one address; a failed one is removed and the loop goes round with the next.
    for (;;) {
      // Looked at before each address, so a download that has ended starts no new job.
      if (IsDone() || cancelled()) co_return false;
      const std::string url = downFileUrls.front();
      auto path = ArchivePath(url, entry);
      if (!path) {
        Error(ErrorType::InternalError, "no safe archive path for " + key + " of " + subAppId_);
        co_return false;
      }
      fs::create_directories(fs::path(*path).parent_path());
      // The engine compares the file with the entry's hash, so a job that ends without an
      // exception has passed the check.
      auto options = std::make_shared<DownLoad::ComplexDownloadOptions>(std::optional<std::string>("md5"), entry.FileHash,
                                                                        false, 1);
      options->RequestTimeout = 10;
      auto job = DL::DownloadFile(url, *path, options);
      if (!job) {
        Error(ErrorType::InternalError, "the download module did not start: " + url);
        co_return false;
      }
      log_->Info("down url: " + url + "  " + *path);
      while (!job->IsDone()) {
        auto wait = Engine::Async::Delay(std::chrono::milliseconds(pollMs));
        co_await wait;
        // An absent callback means network changes are ignored. The job is disposed before the
        // report, so it is no longer running when onComplete is called.
        if (networkChanged && networkChanged()) {
          job->Dispose();
          Error(ErrorType::NetworkError, "网络被改变");
          co_return false;
        }
        if (cancelled()) {
          // The job would go on writing the archive path that a retry of the module uses.
          job->Dispose();
          Error("下载被取消");
          co_return false;
        }
        if (!job->Exception()) {
          // With finishedSize 400, FileSize 600 and job progress 0.5 this is 400 + 300 = 700; of a
          // totalSize of 1000 that makes 70 percent.
          receiveSize = finishedSize + static_cast<std::int64_t>(std::floor(static_cast<double>(entry.FileSize) * job->Progress()));
          // Guards the division when the list gives no sizes. Taking the larger of receiveSize and
          // lastSize stops the bar from falling on a retry: if the first address failed at 700 and
          // the next stands at 550, it stays at 70.
          if (totalSize > 0)
            downPercent = static_cast<std::int32_t>(std::floor(static_cast<double>(std::max(receiveSize, lastSize)) * 100.0 /
                                                               static_cast<double>(totalSize)));
        }
        CallProgress(Progress());
      }
      if (auto failure = job->Exception()) {
        log_->Warn(Engine::Text::Format("down url: {0} {1}", url, failure->Message()));
        log_->Warn(Engine::Text::Format("{0}", job->HttpCode()));
        // Saves how far the failed address got, as the floor for the next one's percent.
        lastSize = receiveSize;
        downFileUrls.pop_front();
        // Only the failure of the last address is reported; earlier ones are just logged.
        if (!downFileUrls.empty()) continue;
        Error(Failure(failure));
        co_return false;
      }
      zipFiles.push_back(*path);
      // Added only on success, so the next entry's receiveSize starts from bytes of complete
      // archives.
      finishedSize += entry.FileSize;
      co_return true;
    }
  } catch (const std::exception& e) {
    log_->Warn("download of " + key + " of " + subAppId_, e);
    Error(FailureOf(e));
    co_return false;
  }
}

}  // namespace Lumeko::App
