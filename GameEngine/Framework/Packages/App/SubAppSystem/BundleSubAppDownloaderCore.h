// What every package downloader shares: the module and its folder, the byte counters and percents
// behind Progress, the callbacks, the one completion, and the per-file step through the download
// engine (DL.DownloadFile with an "md5" check) that the in-process downloaders poll.
//
// Invariants:
//  - One completion: the first report (success or failure) sets IsDone, raises Complete, then calls
//    onComplete; later failure reports only replace Exception.
//  - Callbacks are called from copies, and the reporting call keeps the downloader alive: a callback
//    may dispose it or drop its owner's last reference.
//  - Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GameEngine/Framework/Packages/App/SubAppSystem/Data/BundleSubAppDataModel.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/CompleteEvent.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/ErrorType.h"
#include "GameEngine/Framework/Packages/Log/Runtime/ILog.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/ISubAppDownloadDetail.h"

namespace Lumeko::App {

class BundleSubAppDownloaderCore : public SubAppSys::ISubAppDownloadDetail,
                                   public std::enable_shared_from_this<BundleSubAppDownloaderCore> {
 public:
  // Stores both and creates the folder `resRoot` when missing.
  BundleSubAppDownloaderCore(std::string subAppId, std::string resRoot, const char* loggerName);

  // Runs the batch; a failure escaping it is logged and reported.
  Engine::Async::Task<> StartDownload() override;
  std::string SubAppId() const override { return subAppId_; }
  // clamp((0.8 downPercent + 0.2 unzipPercent) / 100, 0, 1); not a number reads 0.
  float Progress() const override;
  Failure Exception() const override { return exception_; }
  void SetCallbacks(ProgressCallback progress, CompleteCallback complete) override;
  std::uint64_t AddComplete(CompleteHandler handler) override { return complete_.Add(std::move(handler)); }
  void RemoveComplete(std::uint64_t id) override { complete_.Remove(id); }
  bool IsDone() const override { return isDone_; }

  // The one way a failure is reported (the text forms make a plain failure or a download error).
  void Error(Failure failure);
  void Error(const std::string& text);
  void Error(DownLoad::ErrorType type, const std::string& text);

  // Network kind now: 0 none, 1 mobile or other, 2 Wi-Fi.
  static std::int32_t GetIntertStatus();

  std::string resRoot;
  std::int64_t totalSize = 0;
  std::int64_t lastSize = 0;
  std::int64_t receiveSize = 0;
  std::int64_t finishedSize = 0;
  std::int32_t downPercent = 0;
  std::int32_t unzipPercent = 0;
  std::vector<std::string> zipFiles;
  std::deque<std::string> downFileUrls;
  std::deque<KeyResourceModel> downFileInfos;

 protected:
  // One whole download of the module's out-of-date entries.
  virtual Engine::Async::Task<> RunBatch() = 0;
  // The success report: IsDone, both percents 100, Complete, onComplete(true).
  void Succeed();
  void CallProgress(float p) const;
  // (DownloadPath joined with the module id) + "/" + the archive's name; none when no safe path comes
  // of them.
  std::optional<std::string> ArchivePath(const std::string& url, const KeyResourceModel& entry) const;
  // A failure as reported: a copy of a download error keeps its kind.
  static Failure FailureOf(const std::exception& e);

  // The per-file step through the download engine, over downFileUrls: each address in turn until one
  // arrives (appended to zipFiles) or the last fails (its engine failure reported). `pollMs` between
  // polls; `cancelled` ends the step with the plain failure "下载被取消"; `networkChanged` (may be
  // empty) ends it with NetworkError "网络被改变". The job of an ended step is disposed, so nothing
  // writes the archive path after it.
  Engine::Async::Task<bool> EngineDownFile(KeyResourceModel entry, int pollMs, std::function<bool()> cancelled,
                                           std::function<bool()> networkChanged);

  std::shared_ptr<Log::ILog> log_;
  ProgressCallback onProgress;
  CompleteCallback onComplete;

 private:
  void Finish(bool success);

  std::string subAppId_;
  bool isDone_ = false;
  Failure exception_;
  DownLoad::Default::CompleteEvent complete_;
};

}  // namespace Lumeko::App
