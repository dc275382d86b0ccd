// The single-stream downloader: one GET, one copy thread appending to the destination file.
//
// Invariants:
//  - Every reply is judged against the probe and the kept state before a byte is stored (ReplyCheck):
//    a 206 is taken only for exactly the range asked, of the same entity; a 200 starts the file over
//    from byte 0 (fresh verifier), with the reply's size when it is another entity; a 206 of another
//    entity, or a 416, removes the kept state and fails so that the job may start once from zero.
//  - The body is bounded to the entity's size; bytes past it are never written, and a 200 running
//    past it is another entity.
//  - A body the transport saw cut is a NetworkError and the kept bytes stay for a resume; an
//    unannounced size (-1) completes only when the transport saw the whole body.
//  - A download that cannot resume leaves no head file behind when it ends without success.
//  - Everything the copy thread touches (store, buffer, tokens, counters, the failure) is
//    shared-owned; Stop closes the store at once and never waits for the thread.
#pragma once

#include <memory>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/ComplexDownloadOptions.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/IDownloadManagers.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/DownloaderBase.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/LowSpeedBound.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/NormalDownloadStream.h"

namespace Lumeko::DownLoad::Default {

class ComplexDownloaderSingleThread final : public DownloaderBase,
                                            public std::enable_shared_from_this<ComplexDownloaderSingleThread> {
 public:
  ComplexDownloaderSingleThread(std::string url, std::string destPath, std::shared_ptr<ComplexDownloadOptions> options,
                                bool resumable);
  ~ComplexDownloaderSingleThread() override;

  // Before Start: continue from this reply, already opened and holding the whole entity, instead of
  // sending a request (what the multi-range downloader hands over when the server ignores ranges).
  void ContinueWith(std::shared_ptr<OpenedBody> wholeBody) { given_ = std::move(wholeBody); }

  Engine::Async::Task<> Start(std::optional<std::string> eTag, std::int64_t contentLength,
                              std::shared_ptr<DownloadTokens> tokens, bool sendIfRange) override;
  void Stop() override;
  Engine::Async::Task<> TryFinishDownload() override;

  // What the copy thread shares with the downloader; it outlives whichever side ends last.
  struct Shared;

 private:
  std::int64_t HeldBytes() const override;
  std::int64_t EntitySize() const override;
  void CheckStopped() const;
  // Closes the store and removes the destination and its head.
  void DiscardState();

  bool resumable_;
  std::string url_, destPath_;
  std::shared_ptr<ComplexDownloadOptions> options_;
  std::shared_ptr<IDownloadStatistics> stats_;
  std::shared_ptr<NormalDownloadStream> fileStream_;
  std::shared_ptr<DownloadTokens> tokens_;
  std::shared_ptr<Shared> shared_;
  std::shared_ptr<OpenedBody> given_;
  LowSpeedBound lowSpeed_;
};

}  // namespace Lumeko::DownLoad::Default
