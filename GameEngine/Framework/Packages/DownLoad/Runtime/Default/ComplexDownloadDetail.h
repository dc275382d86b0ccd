// A download job: probes the URL with HEAD, chooses the single-stream or multi-range downloader,
// supervises it on the caller's loop every 100 ms, has it finish the file and completes once per run.
//
// Invariants:
//  - Main thread only (the caller's loop): runs, Stop, callbacks and the Complete event.
//  - A run belongs to the tokens it started with; once the job holds other tokens (Stop, Restart) the
//    old run ends at its next step without touching the job.
//  - The downloader is released (disposed) before the job completes, and the job then reports its own
//    copies of the failure and status, so Complete handlers read final values. IsDone is the job's
//    own: once it reads true, the destination and its resume files are free for another download.
//  - If-Range carries only a strong tag the server gave. Without one (none, weak, or 256 bytes or
//    more) the head gets a made-up tag, so such a download never resumes across runs.
//  - A run starts over from the probe at most once, when a reply showed that the kept bytes belong to
//    another entity (the downloader has removed them); the second time the failure stands.
//  - A server that answers a range request with the whole file gets the rest of the run as one stream,
//    continuing from that reply.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "GameEngine/Framework/Packages/App/Util/IYieldableAndAwaitable.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/ComplexDownloadOptions.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/IDownloadManagers.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/CompleteEvent.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/IComplexDownloader.h"

namespace Lumeko::DownLoad::Default {

class ComplexDownloadDetail final : public IDownloadDetail, public std::enable_shared_from_this<ComplexDownloadDetail> {
 public:
  ComplexDownloadDetail(std::string url, std::string destPath, std::shared_ptr<ComplexDownloadOptions> options);
  ~ComplexDownloadDetail() override;

  // Begins a run with new tokens the job owns; an invalid task (and no change) when the job holds
  // tokens already (running, or completed without Stop).
  Engine::Async::Task<> Start();
  Engine::Async::Task<> Start(std::shared_ptr<DownloadTokens> tokens);
  Engine::Async::Task<> Start(std::shared_ptr<DownloadTokens> tokens, bool outerTokens);
  void Restart();
  void Restart(std::shared_ptr<DownloadTokens> tokens);
  void Restart(std::shared_ptr<DownloadTokens> tokens, bool outerTokens);
  // The task of the new run.
  Engine::Async::Task<> RestartAsync();
  Engine::Async::Task<> RestartAsync(std::shared_ptr<DownloadTokens> tokens);

  std::uint64_t AddComplete(std::function<void()> handler) override { return complete_.Add(std::move(handler)); }
  void RemoveComplete(std::uint64_t id) override { complete_.Remove(id); }
  bool IsDone() const override;
  float Progress() const override;
  DownloadError Exception() const override;
  int HttpCode() const override;
  void Stop() override;
  void SetCallbacks(std::function<void(float)> onProgress, std::function<void(bool)> onComplete) override;
  void Dispose() override;
  bool Stopped() const { return !tokens_ || IsDone(); }

  // The downloader of the current run (tests look at its kind).
  const std::shared_ptr<IComplexDownloader>& Downloader() const { return downloader_; }

 private:
  // What the probe learnt of the file.
  struct Probe {
    std::int64_t contentLength = -1;
    bool ranges = false;
    std::string eTag;  // the server's strong tag, or a made-up one
    bool strongTag = false;
  };
  enum class Transfer { Ended, Complete, EntityChanged };

  Engine::Async::Task<> Run(std::shared_ptr<DownloadTokens> tokens);
  // The steps of a run, in order. Each records its own failures: no probe, false or Ended mean the
  // run is over (completed, or no longer the job's).
  Engine::Async::Task<std::optional<Probe>> ProbeServer(std::shared_ptr<DownloadTokens> tokens);
  bool ChooseDownloader(const Probe& probe);
  Engine::Async::Task<Transfer> Supervise(std::shared_ptr<DownloadTokens> tokens, Probe probe);
  Engine::Async::Task<> Finish(std::shared_ptr<DownloadTokens> tokens);
  void FallBackToOneStream(std::shared_ptr<OpenedBody> wholeBody);
  void Done();
  void Error(ErrorType t, std::string msg);
  void TakeDownloaderError();
  void ReleaseDownloader();

  std::shared_ptr<ComplexDownloadOptions> options_;
  std::string url_, destPath_;
  std::shared_ptr<IComplexDownloader> downloader_;
  std::shared_ptr<DownloadTokens> downloaderTokens_;  // a child of the run's tokens
  int httpCode_ = 0;
  DownloadError exception_;
  bool isDone_ = false;
  Engine::Async::Task<> downloadTask_;
  std::shared_ptr<DownloadTokens> tokens_;
  bool outerTokens_ = false;
  std::function<void(float)> onProgress_;
  std::function<void(bool)> onComplete_;
  CompleteEvent complete_;
};

class DownloadManagerComplex final : public IDownloadManagerComplex {
 public:
  std::shared_ptr<IDownloadDetail> DownloadComplex(const std::string& url, const std::string& destPath,
                                                   std::shared_ptr<ComplexDownloadOptions> options) override;
};

}  // namespace Lumeko::DownLoad::Default
