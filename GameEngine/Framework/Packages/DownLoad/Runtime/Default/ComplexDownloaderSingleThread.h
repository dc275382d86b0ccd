// The single-stream downloader: one GET, one copy thread appending to the destination file.
//
// Invariants:
//  - A resumed request (Range from the kept length) is accepted only as a 206 whose Content-Range is
//    exactly that range of that total; a 200 restarts the file from byte 0 (fresh verifier).
//  - The body is bounded to the announced size; bytes past it are never written.
//  - An unannounced size (-1) completes only when the transport saw the whole body.
//  - Everything the copy thread touches (store, buffer, tokens, counters) is shared-owned; Stop closes
//    the store at once and never waits for the thread.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/ComplexDownloadOptions.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/IDownloadManagers.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/IComplexDownloader.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/NormalDownloadStream.h"

namespace Lumeko::DownLoad::Default {

class ComplexDownloaderSingleThread final : public IComplexDownloader,
                                            public std::enable_shared_from_this<ComplexDownloaderSingleThread> {
 public:
  ComplexDownloaderSingleThread(std::string url, std::string destPath, std::shared_ptr<ComplexDownloadOptions> options,
                                bool resumable);
  ~ComplexDownloaderSingleThread() override;

  Engine::Async::Task<> Start(std::optional<std::string> eTag, std::int64_t contentLength,
                              std::shared_ptr<DownloadTokens> tokens, bool sendIfRange) override;
  void Stop() override;
  Engine::Async::Task<> TryFinishDownload() override;
  float Progress() const override;
  bool IsDone() const override { return isDone_.load(); }
  DownloadError Exception() const override;
  int HttpCode() const override { return httpCode_.load(); }
  int BufferSize() const override { return bufferSize_; }
  void SetBufferSize(int size) override { bufferSize_ = size; }

  // What the copy thread shares with the downloader; it outlives whichever side ends last.
  struct Shared;

 private:
  void Error(ErrorType t, std::string msg, int code = -1);
  void CheckStopped() const;

  bool resumable_;
  std::string url_, destPath_;
  std::shared_ptr<ComplexDownloadOptions> options_;
  std::shared_ptr<IDownloadStatistics> stats_;
  std::shared_ptr<NormalDownloadStream> fileStream_;
  std::shared_ptr<DownloadTokens> tokens_;
  std::shared_ptr<Shared> shared_;
  mutable std::mutex errorLock_;
  DownloadError exception_;
  std::atomic<int> httpCode_{-1};
  std::atomic<bool> isDone_{true};
  int bufferSize_;
  bool finishing_ = false;
};

}  // namespace Lumeko::DownLoad::Default
