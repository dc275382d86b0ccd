// The multi-range downloader: one GET and one copy thread per range not yet full, into a ranged store.
//
// Invariants:
//  - Each range request asks for [next byte to store, range end]; only a 206 whose Content-Range is
//    exactly that range of the announced total is accepted, and its body is cut at the range end.
//  - If-Range names the server's strong tag only; without one, none is sent.
//  - The first recorded failure wins (under one lock); later ones are dropped.
//  - Copy threads own what they touch (store, buffers, tokens, counters); Stop disposes the store at
//    once and never waits for them. Lock order: per-download lock, store lock, range lock.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/ComplexDownloadOptions.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/IDownloadManagers.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/IComplexDownloader.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/MultiFileStream.h"

namespace Lumeko::DownLoad::Default {

class ComplexDownloaderMultiThread final : public IComplexDownloader,
                                           public std::enable_shared_from_this<ComplexDownloaderMultiThread> {
 public:
  ComplexDownloaderMultiThread(std::string url, std::string destPath, std::shared_ptr<ComplexDownloadOptions> options);
  ~ComplexDownloaderMultiThread() override;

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

  // The fetch of one range; shared with its copy thread.
  struct DownloadThread;

 private:
  void Error(ErrorType type, std::string message, int code);
  Engine::Async::Task<> FetchRange(std::shared_ptr<DownloadThread> range);

  std::string url_, destPath_;
  std::shared_ptr<ComplexDownloadOptions> options_;
  std::shared_ptr<IDownloadStatistics> stats_;
  std::shared_ptr<std::mutex> locker_;  // shared by the copy threads of this download
  mutable std::mutex lockObj_;          // the first-failure rule
  std::shared_ptr<MultiFileStream> fileStream_;
  std::vector<std::shared_ptr<DownloadThread>> threads_;
  std::shared_ptr<DownloadTokens> tokens_;
  bool finishing_ = false;
  bool sendIfRange_ = false;
  int bufferSize_;
  DownloadError exception_;
  std::atomic<int> httpCode_{-1};
  std::atomic<bool> isDone_{true};
};

}  // namespace Lumeko::DownLoad::Default
