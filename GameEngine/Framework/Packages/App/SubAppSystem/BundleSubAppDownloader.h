// The module store's whole-module download: every out-of-date entry of the module fetched in-process
// through the download engine ("md5" checked by the engine, polled every 100 ms), then all archives
// unpacked, then the whole record written at once. It has no step callbacks.
//
// Invariants:
//  - The record is written only after every archive is unpacked, and then whole: an interrupted
//    download leaves the earlier record (or none), never one that reads complete.
//  - The module folder is kept, also when "base" is out of date.
//  - A cancel ends the batch without a success report; the step's engine job is disposed.
#pragma once

#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppDownloaderCore.h"
#include "Platform/Async/CancellationTokenSource.h"

namespace Lumeko::App {

class BundleSubAppDownloader : public BundleSubAppDownloaderCore {
 public:
  BundleSubAppDownloader(std::string subAppId, std::string resRoot);

  // Accepted and ignored: this download has no steps.
  void SetSetpCallbacks(StepCallback, StepCallback) override {}
  // Cancels and reports the failure Cancelled "下载被主动取消".
  void Stop() override;
  // Stop, then onProgress and onComplete are dropped.
  void Dispose() override;

  // The summed FileSize of the module's out-of-date entries (the argument is not used).
  std::int64_t GetDownLoadFilesSize(const std::string& subAppId) const;
  // The whole record: done, the server's versions, one hash per file of the current language.
  bool SaveAllMD5();

 private:
  Engine::Async::Task<> RunBatch() override;
  Engine::Async::Task<bool> UnzipFiles(std::string root);

  Engine::Async::CancellationTokenSource cancellation_;
};

}  // namespace Lumeko::App
