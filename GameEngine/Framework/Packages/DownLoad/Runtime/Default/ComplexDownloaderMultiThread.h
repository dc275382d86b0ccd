// The multi-range downloader: one GET and one copy thread per range not yet full, into a ranged store.
//
// Invariants:
//  - Each range request asks for [next byte to store, range end]; every reply is judged against the
//    probe and the kept state (ReplyCheck): only a 206 of the same entity with exactly that range is
//    stored, and its body is cut at the range end. A 206 of another entity, or a 416, removes the
//    ranged state and fails so that the job may start once from zero.
//  - A 200 to a range request means the server ignores ranges: the ranged state is removed and the
//    first such reply is kept for the job to continue as one stream (TakeWholeBody).
//  - If-Range names the server's strong tag only; without one, none is sent.
//  - The first recorded failure wins (DownloaderBase); a range that was disposed records nothing.
//  - Copy threads own what they touch (store, buffers, tokens, counters); Stop disposes the store at
//    once and never waits for them. Lock order: per-download lock, store lock, range lock.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/ComplexDownloadOptions.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/IDownloadManagers.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/DownloaderBase.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/LowSpeedBound.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/MultiFileStream.h"
#include "Platform/Async/CancellationTokenSource.h"

namespace Lumeko::DownLoad::Default {

class ComplexDownloaderMultiThread final : public DownloaderBase,
                                           public std::enable_shared_from_this<ComplexDownloaderMultiThread> {
 public:
  ComplexDownloaderMultiThread(std::string url, std::string destPath, std::shared_ptr<ComplexDownloadOptions> options);
  ~ComplexDownloaderMultiThread() override;

  Engine::Async::Task<> Start(std::optional<std::string> eTag, std::int64_t contentLength,
                              std::shared_ptr<DownloadTokens> tokens, bool sendIfRange) override;
  void Stop() override;
  Engine::Async::Task<> TryFinishDownload() override;
  std::shared_ptr<OpenedBody> TakeWholeBody() override { return std::move(whole_); }

  // The fetch of one range; shared with its copy thread.
  struct DownloadThread;

 private:
  std::int64_t HeldBytes() const override;
  std::int64_t EntitySize() const override;
  Engine::Async::Task<> FetchRange(std::shared_ptr<DownloadThread> range);
  void DisposeThreads();
  // Closes the store and removes the range files and the head.
  void DiscardState();

  std::string url_, destPath_;
  std::shared_ptr<ComplexDownloadOptions> options_;
  std::shared_ptr<IDownloadStatistics> stats_;
  std::shared_ptr<std::mutex> locker_;  // shared by the copy threads of this download
  std::shared_ptr<MultiFileStream> fileStream_;
  std::vector<std::shared_ptr<DownloadThread>> threads_;
  std::shared_ptr<DownloadTokens> tokens_;
  std::shared_ptr<OpenedBody> whole_;
  LowSpeedBound lowSpeed_;
  int running_ = 0;                                 // range fetches not ended (caller's loop)
  Engine::Async::CancellationTokenSource rangesEnded_;  // cancelled when the last one ends
};

}  // namespace Lumeko::DownLoad::Default
