/*
 * Runs one download as a chain of coroutines: Start takes a set of tokens and enters Run, which
 * probes the server, picks a downloader, supervises its transfer and has it finish the file.
 * Success, failure and cancellation meet in Done, which raises the completion handlers. tokens_
 * identifies the current run: after a wait, the steps compare it with the tokens they were given
 * and leave quietly if they differ. A downloader's error and status have to be copied before it is
 * released, and it is released before Done.
 */
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ComplexDownloadDetail.h"

#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/BodyStream.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ComplexDownloaderMultiThread.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ComplexDownloaderSingleThread.h"
#include "Platform/Async/Awaiters.h"
#include "Platform/Async/CancellationTokenSource.h"
#include "Platform/Async/OperationCanceledException.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Log/Debug.h"
#include "Platform/Net/HttpClient.h"

namespace Lumeko::DownLoad::Default {

using Engine::Async::Task;

namespace {

// What the job records when it finds its run cancelled or timed out.
constexpr const char* kRunCancelled = "下载任务被主动或被动取消";

// Cancels `ended` once `task` has completed, however it completed.
Task<> CancelWhenDone(Task<> task, Engine::Async::CancellationTokenSource ended) {
  // A failure is dropped here because Supervise reads it from the transfer task itself.
  try {
    co_await task;
  } catch (...) {
  }
  ended.Cancel();
}

}  // namespace

ComplexDownloadDetail::ComplexDownloadDetail(std::string url, std::string destPath,
                                             std::shared_ptr<ComplexDownloadOptions> options)
    : options_(options ? std::move(options) : std::make_shared<ComplexDownloadOptions>()),
      url_(std::move(url)),
      destPath_(std::move(destPath)) {}

ComplexDownloadDetail::~ComplexDownloadDetail() {
  ReleaseDownloader();
  if (tokens_ && !outerTokens_) tokens_->Dispose();
}

Task<> ComplexDownloadDetail::Start() {
  return Start(std::make_shared<DownloadTokens>(), false);
}

Task<> ComplexDownloadDetail::Start(std::shared_ptr<DownloadTokens> tokens) {
  return Start(std::move(tokens), true);
}

Task<> ComplexDownloadDetail::Start(std::shared_ptr<DownloadTokens> tokens, bool outerTokens) {
  // Held tokens mark the job as started, and they stay after completion; only Stop clears them,
  // which is why Restart calls it first.
  if (tokens_) return {};
  outerTokens_ = outerTokens;
  tokens_ = tokens;
  isDone_ = false;
  exception_.reset();
  httpCode_ = 0;
  return Run(std::move(tokens));
}

void ComplexDownloadDetail::Restart() {
  Restart(std::make_shared<DownloadTokens>(), false);
}
void ComplexDownloadDetail::Restart(std::shared_ptr<DownloadTokens> tokens) {
  Restart(std::move(tokens), true);
}
void ComplexDownloadDetail::Restart(std::shared_ptr<DownloadTokens> tokens, bool outerTokens) {
  Stop();
  downloadTask_ = Start(std::move(tokens), outerTokens);
}
Task<> ComplexDownloadDetail::RestartAsync() {
  Restart();
  return downloadTask_;
}
Task<> ComplexDownloadDetail::RestartAsync(std::shared_ptr<DownloadTokens> tokens) {
  Restart(std::move(tokens));
  return downloadTask_;
}

bool ComplexDownloadDetail::IsDone() const {
  // The job's own flag, not its downloader's: a downloader is done as soon as its transfer fails,
  // while the job still holds it (and its files) until the next supervision tick.
  return isDone_;
}

float ComplexDownloadDetail::Progress() const {
  if (IsDone()) return Exception() ? 0.0f : 1.0f;
  if (tokens_ && !tokens_->IsStopped() && downloader_) return downloader_->Progress();
  return 0.0f;
}

DownloadError ComplexDownloadDetail::Exception() const {
  // While a downloader is held, its live state wins over the job's copy, so the copy shows only
  // after the release.
  return downloader_ ? downloader_->Exception() : exception_;
}

int ComplexDownloadDetail::HttpCode() const {
  return downloader_ ? downloader_->HttpCode() : httpCode_;
}

void ComplexDownloadDetail::SetCallbacks(std::function<void(float)> onProgress, std::function<void(bool)> onComplete) {
  onProgress_ = std::move(onProgress);
  onComplete_ = std::move(onComplete);
}

void ComplexDownloadDetail::Dispose() {
  Stop();
  onProgress_ = nullptr;
  onComplete_ = nullptr;
}

void ComplexDownloadDetail::ReleaseDownloader() {
  if (auto d = std::move(downloader_)) d->Dispose();
  downloaderTokens_.reset();
}

void ComplexDownloadDetail::TakeDownloaderError() {
  if (!downloader_) return;
  exception_ = downloader_->Exception();
  httpCode_ = downloader_->HttpCode();
}

void ComplexDownloadDetail::Done() {
  if (isDone_) return;
  // Set before the handlers run, so a Stop from inside one does not raise completion again.
  isDone_ = true;
  auto keep = weak_from_this().lock();  // handlers may drop the last outside reference
  complete_.Raise();
  // A copy is called because the callback may replace or clear onComplete_, for example through
  // Dispose.
  if (auto cb = onComplete_) cb(!exception_);
}

void ComplexDownloadDetail::Error(ErrorType t, std::string msg) {
  // Released first, since Exception() would otherwise still answer from the downloader.
  ReleaseDownloader();
  exception_ = std::make_shared<DownloadErrorException>(t, std::move(msg));
  Done();
}

void ComplexDownloadDetail::Stop() {
  if (tokens_) {
    tokens_->Cancel();
    if (!outerTokens_) tokens_->Dispose();
    tokens_.reset();
  }
  downloadTask_ = {};
  ReleaseDownloader();
  // On a job already done this records the cancellation but raises nothing, as Done returns early.
  Error(ErrorType::Cancelled, "下载被主动取消");
}

Task<> ComplexDownloadDetail::Run(std::shared_ptr<DownloadTokens> tokens) {
  auto self = shared_from_this();
  for (bool again = false;; again = true) {
    auto probing = ProbeServer(tokens);
    const std::optional<Probe> probe = co_await probing;
    if (!probe) co_return;
    try {
      if (!ChooseDownloader(*probe)) co_return;
      auto supervising = Supervise(tokens, *probe);
      const Transfer transfer = co_await supervising;
      if (transfer == Transfer::Complete) {
        auto finishing = Finish(tokens);
        co_await finishing;
      } else if (transfer == Transfer::EntityChanged) {
        // The first changed entity goes back to the probe for a new length and tag; with again
        // already true, the failure is copied and the job completes.
        if (!again) {
          Engine::Debug::LogWarning("DL: " + url_ + " answered for another version of the file than the one kept; " +
                                    "starting again from byte 0");
          ReleaseDownloader();
          continue;
        }
        TakeDownloaderError();
        ReleaseDownloader();
        Done();
      }
      co_return;
    } catch (const std::exception& e) {
      // An exception from a replaced run must not be recorded on the current one.
      if (tokens_ != tokens) co_return;
      // A stop can arrive as an exception, for example from the check at the start of
      // TryFinishDownload, so stopped tokens are looked at first and give Cancelled instead of
      // InternalError.
      if (tokens->IsStopped() || (downloaderTokens_ && downloaderTokens_->IsStopped())) {
        Error(ErrorType::Cancelled, kRunCancelled);
        co_return;
      }
      Engine::Debug::LogException(e);
      Error(ErrorType::InternalError, e.what());
      co_return;
    }
  }
}

Task<std::optional<ComplexDownloadDetail::Probe>> ComplexDownloadDetail::ProbeServer(
    std::shared_ptr<DownloadTokens> tokens) {
  auto self = shared_from_this();
  // The header wait is the engine's (BodyStream.h); the tokens abort it on a stop.
  Engine::Net::HttpRequest head(Engine::Net::HttpMethod::Head, url_);
  head.timeout = HeaderWait();
  Engine::Async::TaskCompletionSource<Engine::Net::HttpResponse> tcs;
  Engine::Net::HttpClient::Shared().Send(
      std::move(head), [tcs](Engine::Net::HttpResponse r) { tcs.TrySetResult(std::move(r)); },
      Engine::Net::CancelSignal::FromFunction([tokens] { return tokens->IsStopped(); }));
  Engine::Net::HttpResponse reply;
  try {
    auto probeTask = tcs.GetTask();
    // A reply that is there already (a refused connection can be) is still taken at a later drain: a
    // job never completes inside Start, before its caller could add a handler.
    if (probeTask.IsDone()) co_await Engine::Async::Yield();
    reply = co_await probeTask;
  } catch (const std::exception& e) {
    if (tokens_ != tokens) co_return std::nullopt;
    Engine::Debug::LogException(e);
    Error(ErrorType::InternalError, e.what());
    co_return std::nullopt;
  }
  if (tokens_ != tokens) co_return std::nullopt;
  if (reply.error == Engine::Net::NetError::TimedOut) {
    Error(ErrorType::Timeout, "请求超时");
    co_return std::nullopt;
  }
  if (reply.error == Engine::Net::NetError::Cancelled) {
    Error(ErrorType::Cancelled, kRunCancelled);
    co_return std::nullopt;
  }
  if (reply.error != Engine::Net::NetError::None) {
    Error(ErrorType::NetworkError, reply.errorText);
    co_return std::nullopt;
  }
  if (!reply.IsSuccessStatus()) {
    httpCode_ = static_cast<int>(reply.status);
    Error(ErrorType::HttpError, "无法从服务器获取到正确的资源");
    co_return std::nullopt;
  }
  Probe probe;
  probe.contentLength = reply.headers.ContentLength().value_or(-1);
  // A missing length becomes -1, so a file of unknown or zero size is treated as having no ranges
  // even if the server advertises them.
  probe.ranges = reply.headers.AcceptsByteRanges() && probe.contentLength >= 1;
  const std::string serverTag = reply.headers.ETag();
  probe.strongTag = IsUsableStrongTag(serverTag);
  probe.eTag = probe.strongTag ? serverTag : MadeUpTag();
  co_return probe;
}

// With ranges, the thread count alone decides: 4 gives the multi-range downloader, 1 the single
// stream. Without them the job goes on only if it asks for neither resuming nor several threads,
// so 4 threads end in OptionNotSupported, while 1 thread and no resuming still gets a single
// stream.
bool ComplexDownloadDetail::ChooseDownloader(const Probe& probe) {
  const int threads = options_->ThreadCount();
  if (probe.ranges && threads > 1) {
    downloader_ = std::make_shared<ComplexDownloaderMultiThread>(url_, destPath_, options_);
  } else if (probe.ranges) {
    downloader_ = std::make_shared<ComplexDownloaderSingleThread>(url_, destPath_, options_, true);
  } else if (!options_->Resumable() && threads < 2) {
    downloader_ = std::make_shared<ComplexDownloaderSingleThread>(url_, destPath_, options_, false);
  } else {
    Error(ErrorType::OptionNotSupported, "服务端不支持断点续传和多线程下载功能");
    return false;
  }
  return true;
}

void ComplexDownloadDetail::FallBackToOneStream(std::shared_ptr<OpenedBody> wholeBody) {
  Engine::Debug::Log("DL: " + url_ + " answered a range request with the whole file; downloading it as one stream");
  ReleaseDownloader();
  auto single = std::make_shared<ComplexDownloaderSingleThread>(url_, destPath_, options_, true);
  // Has to be handed over before Start, which Supervise calls on its next pass.
  single->ContinueWith(std::move(wholeBody));
  downloader_ = std::move(single);
}

// Starts the current downloader, wakes at each tick to look for a stop and report progress, then
// sorts how the transfer ended. The outer loop goes round again only when a whole-file reply has
// swapped the downloader.
Task<ComplexDownloadDetail::Transfer> ComplexDownloadDetail::Supervise(std::shared_ptr<DownloadTokens> tokens,
                                                                       Probe probe) {
  auto self = shared_from_this();
  for (;;) {
    // Each downloader works on tokens of its own, so that releasing it (its stop cancels them) ends
    // only its transfer when the run goes on without it; the job's stop still reaches it.
    auto downloader = downloader_;
    downloaderTokens_ = tokens->GetChild();
    // A local reference, because ReleaseDownloader clears the member while this pass may still
    // check it.
    auto own = downloaderTokens_;
    Task<> transfer = downloader->Start(probe.eTag, probe.contentLength, own, probe.strongTag);
    Engine::Async::CancellationTokenSource ended;
    auto signal = CancelWhenDone(transfer, ended);
    while (!transfer.IsDone()) {
      // The end of the transfer cancels the delay, so the exception is the normal early wake-up
      // and not an error.
      try {
        // A tick, or less once the transfer has ended.
        auto tick = Engine::Async::Delay(std::chrono::milliseconds(100), ended.Token());
        co_await tick;
      } catch (const Engine::Async::OperationCanceledException&) {
      }
      // Comes before the stop check: after a Stop or Restart the old child tokens are stopped too,
      // and Error would then hit the new run.
      if (tokens_ != tokens) co_return Transfer::Ended;
      if (own->IsStopped()) {
        Error(ErrorType::Cancelled, kRunCancelled);
        co_return Transfer::Ended;
      }
      // A transfer that ended during the wait still gets this last report before the loop exits.
      if (onProgress_) onProgress_(Progress());
    }
    if (auto whole = downloader->TakeWholeBody()) {
      FallBackToOneStream(std::move(whole));
      // The next pass gives the new downloader fresh child tokens, as releasing the old one
      // cancelled its own.
      continue;
    }
    if (downloader->Exception()) {
      // The downloader is kept here, because Run still needs its error if this is the second time.
      if (downloader->EntityChanged()) co_return Transfer::EntityChanged;
      TakeDownloaderError();
      ReleaseDownloader();
      Done();
      co_return Transfer::Ended;
    }
    // Reached when the transfer task failed without the downloader recording a failure.
    if (!transfer.IsCompletedSuccessfully()) {
      (void)transfer.Exception();
      Error(ErrorType::InternalError, "下载任务被意外中止");
      co_return Transfer::Ended;
    }
    co_return Transfer::Complete;
  }
}

Task<> ComplexDownloadDetail::Finish(std::shared_ptr<DownloadTokens> tokens) {
  auto self = shared_from_this();
  // Local references keep both alive if a Stop releases the members during the wait.
  auto downloader = downloader_;
  auto own = downloaderTokens_;
  auto finishing = downloader->TryFinishDownload();
  co_await finishing;
  if (tokens_ != tokens) co_return;
  if (own->IsStopped()) {
    Error(ErrorType::Cancelled, kRunCancelled);
    co_return;
  }
  // With no failure, exception_ is still empty from Start, so Done reports success.
  if (downloader->Exception()) TakeDownloaderError();
  ReleaseDownloader();
  Done();
}

std::shared_ptr<IDownloadDetail> DownloadManagerComplex::DownloadComplex(const std::string& url,
                                                                         const std::string& destPath,
                                                                         std::shared_ptr<ComplexDownloadOptions> options) {
  auto job = std::make_shared<ComplexDownloadDetail>(url, destPath, std::move(options));
  // Run takes its own reference through shared_from_this, so the job must already be in a
  // shared_ptr here, and it goes on even if the caller drops the result.
  job->Start().Forget();
  return job;
}

}  // namespace Lumeko::DownLoad::Default
