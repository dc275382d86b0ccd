#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ComplexDownloadDetail.h"

#include <cstdio>
#include <random>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/BodyStream.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ComplexDownloaderMultiThread.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ComplexDownloaderSingleThread.h"
#include "Platform/Async/Awaiters.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Log/Debug.h"
#include "Platform/Net/HttpClient.h"

namespace Lumeko::DownLoad::Default {

using Engine::Async::Task;

namespace {

std::string MadeUpTag() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  char text[35];
  std::snprintf(text, sizeof text, "\"%016llx%016llx\"", static_cast<unsigned long long>(rng()),
                static_cast<unsigned long long>(rng()));
  return text;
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
  return downloader_ ? downloader_->IsDone() : isDone_;
}

float ComplexDownloadDetail::Progress() const {
  if (IsDone()) return Exception() ? 0.0f : 1.0f;
  if (tokens_ && !tokens_->IsStopped() && downloader_) return downloader_->Progress();
  return 0.0f;
}

DownloadError ComplexDownloadDetail::Exception() const {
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
}

void ComplexDownloadDetail::TakeDownloaderError() {
  if (!downloader_) return;
  exception_ = downloader_->Exception();
  httpCode_ = downloader_->HttpCode();
}

void ComplexDownloadDetail::Done() {
  if (isDone_) return;
  isDone_ = true;
  auto keep = weak_from_this().lock();  // handlers may drop the last outside reference
  complete_.Raise();
  if (auto cb = onComplete_) cb(!exception_);
}

void ComplexDownloadDetail::Error(ErrorType t, std::string msg) {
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
  Error(ErrorType::Cancelled, "下载被主动取消");
}

Task<> ComplexDownloadDetail::Run(std::shared_ptr<DownloadTokens> tokens) {
  auto self = shared_from_this();
  // 1. Probe. The header wait is the engine's (BodyStream.h); the tokens abort it on a stop.
  Engine::Net::HttpRequest probe(Engine::Net::HttpMethod::Head, url_);
  probe.timeout = HeaderWait();
  Engine::Async::TaskCompletionSource<Engine::Net::HttpResponse> tcs;
  Engine::Net::HttpClient::Shared().Send(
      std::move(probe), [tcs](Engine::Net::HttpResponse r) { tcs.TrySetResult(std::move(r)); },
      Engine::Net::CancelSignal::FromFunction([tokens] { return tokens->IsStopped(); }));
  Engine::Net::HttpResponse reply;
  try {
    auto probeTask = tcs.GetTask();
    reply = co_await probeTask;
  } catch (const std::exception& e) {
    if (tokens_ != tokens) co_return;
    Engine::Debug::LogException(e);
    Error(ErrorType::InternalError, e.what());
    co_return;
  }
  if (tokens_ != tokens) co_return;
  if (reply.error == Engine::Net::NetError::TimedOut) {
    Error(ErrorType::Timeout, "请求超时");
    co_return;
  }
  if (reply.error == Engine::Net::NetError::Cancelled) {
    Error(ErrorType::Cancelled, "下载任务被主动或被动取消");
    co_return;
  }
  if (reply.error != Engine::Net::NetError::None) {
    Error(ErrorType::NetworkError, reply.errorText);
    co_return;
  }
  if (!reply.IsSuccessStatus()) {
    httpCode_ = static_cast<int>(reply.status);
    Error(ErrorType::HttpError, "无法从服务器获取到正确的资源");
    co_return;
  }

  try {
    // 3. What the server offers.
    const std::int64_t contentLength = reply.headers.ContentLength().value_or(-1);
    const bool ranges = reply.headers.AcceptsByteRanges() && contentLength >= 1;
    const std::string serverTag = reply.headers.ETag();
    const bool strongTag = IsUsableStrongTag(serverTag);
    const std::string eTag = strongTag ? serverTag : MadeUpTag();

    // 4. The downloader.
    const int threads = options_->ThreadCount();
    if (ranges && threads > 1) {
      downloader_ = std::make_shared<ComplexDownloaderMultiThread>(url_, destPath_, options_);
    } else if (ranges) {
      downloader_ = std::make_shared<ComplexDownloaderSingleThread>(url_, destPath_, options_, true);
    } else if (!options_->Resumable() && threads < 2) {
      downloader_ = std::make_shared<ComplexDownloaderSingleThread>(url_, destPath_, options_, false);
    } else {
      Error(ErrorType::OptionNotSupported, "服务端不支持断点续传和多线程下载功能");
      co_return;
    }
    auto downloader = downloader_;

    // 5, 6. Transfer and supervision.
    Task<> transfer = downloader->Start(eTag, contentLength, tokens, strongTag);
    while (!transfer.IsDone()) {
      co_await Engine::Async::Delay(std::chrono::milliseconds(100));
      if (tokens_ != tokens) co_return;
      if (tokens->IsStopped()) {
        Error(ErrorType::Cancelled, "下载任务被主动或被动取消");
        co_return;
      }
      if (onProgress_) onProgress_(Progress());
    }
    // 7.
    if (downloader->Exception()) {
      TakeDownloaderError();
      ReleaseDownloader();
      Done();
      co_return;
    }
    if (!transfer.IsCompletedSuccessfully()) {
      (void)transfer.Exception();
      Error(ErrorType::InternalError, "下载任务被意外中止");
      co_return;
    }
    // 8. Finishing.
    auto finishing = downloader->TryFinishDownload();
    co_await finishing;
    if (tokens_ != tokens) co_return;
    if (tokens->IsStopped()) {
      Error(ErrorType::Cancelled, "下载任务被主动或被动取消");
      co_return;
    }
    if (downloader->Exception()) TakeDownloaderError();
    ReleaseDownloader();
    Done();
  } catch (const std::exception& e) {
    if (tokens_ != tokens) co_return;
    if (tokens->IsStopped()) {
      Error(ErrorType::Cancelled, "下载任务被主动或被动取消");
      co_return;
    }
    Engine::Debug::LogException(e);
    Error(ErrorType::InternalError, e.what());
  }
}

std::shared_ptr<IDownloadDetail> DownloadManagerComplex::DownloadComplex(const std::string& url,
                                                                         const std::string& destPath,
                                                                         std::shared_ptr<ComplexDownloadOptions> options) {
  auto job = std::make_shared<ComplexDownloadDetail>(url, destPath, std::move(options));
  job->Start().Forget();
  return job;
}

}  // namespace Lumeko::DownLoad::Default
