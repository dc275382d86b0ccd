#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ComplexDownloaderSingleThread.h"

#include <vector>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/DL.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/BodyStream.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ChecksumVerifyRegistry.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/StoreExceptions.h"
#include "Platform/Async/Awaiters.h"
#include "Platform/Async/DedicatedThread.h"
#include "Platform/Async/OperationCanceledException.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Async/WorkerPool.h"

namespace Lumeko::DownLoad::Default {

using Engine::Async::Task;

struct ComplexDownloaderSingleThread::Shared {
  std::atomic<std::int64_t> downloadedBytes{0};
  std::atomic<bool> threadDone{false};
  std::atomic<bool> bodyComplete{false};
  std::mutex lock;  // guards the failure below
  bool failed = false;
  ErrorType failure = ErrorType::InternalError;
  std::string message;
  int code = -1;

  void Fail(ErrorType t, std::string m, int c = -1) {
    std::lock_guard g(lock);
    failed = true;
    failure = t;
    message = std::move(m);
    code = c;
  }
};

namespace {

struct CopyJob {
  std::string url;
  bool resumable = false;
  bool sendIfRange = false;
  std::optional<std::string> eTag;
  std::int64_t contentLength = -1;
  std::optional<std::string> checksumType;
  int bufferSize = 100000;
  std::shared_ptr<NormalDownloadStream> store;
  std::shared_ptr<DownloadTokens> tokens;
  std::shared_ptr<IDownloadStatistics> stats;
  std::shared_ptr<ComplexDownloaderSingleThread::Shared> shared;
};

// The copy thread: sends the GET, checks the reply, appends the body. Read or write failures end it
// without a report (finishing then finds the file incomplete); failures before the body are recorded.
void CopyBody(const CopyJob& job) {
  auto& s = *job.shared;
  const std::int64_t from = job.store->Length();
  Engine::Net::HttpRequest req(Engine::Net::HttpMethod::Get, job.url);
  const bool ranged = job.resumable && job.contentLength > 0;
  if (ranged) {
    if (job.sendIfRange && job.eTag) req.SetIfRange(*job.eTag);
    req.SetRange(from, job.contentLength - 1);
  }
  OpenedBody body = OpenBody(std::move(req), job.tokens);
  switch (body.outcome) {
    case OpenedBody::Outcome::Answered: break;
    case OpenedBody::Outcome::Cancelled: s.Fail(ErrorType::Cancelled, "下载被取消"); return;
    case OpenedBody::Outcome::TimedOut: s.Fail(ErrorType::Timeout, "请求超时"); return;
    case OpenedBody::Outcome::NetworkFailed: s.Fail(ErrorType::NetworkError, "网络不稳定: " + body.errorText); return;
  }
  const long status = body.stream.Status();
  if (status == 206) {
    auto cr = body.stream.Headers().GetContentRange();
    if (!ranged || !cr || cr->first != from || cr->last != job.contentLength - 1 || cr->total != job.contentLength) {
      s.Fail(ErrorType::HttpError, "无法获取到目标资源", 206);
      return;
    }
  } else if (status == 200) {
    if (from > 0) {
      // The server sent the whole entity instead of the rest: start the file over.
      try {
        job.store->SetLength(0);
        job.store->SetChecksumVerifier(ChecksumVerifyRegistry::GetVerifier(job.checksumType));
      } catch (...) {
        return;
      }
      s.downloadedBytes = 0;
    }
  } else {
    s.Fail(ErrorType::HttpError, "无法获取到目标资源", static_cast<int>(status));
    return;
  }
  job.tokens->ResetRequestTimeout(-1);
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::max(1, job.bufferSize)));
  bool overflow = false;
  for (;;) {
    std::size_t n = body.stream.Read(buffer);
    if (n == 0 || job.tokens->IsStopped()) break;
    if (job.contentLength >= 0) {
      const std::int64_t room = job.contentLength - job.store->Length();
      if (static_cast<std::int64_t>(n) > room) {
        n = static_cast<std::size_t>(std::max<std::int64_t>(0, room));
        overflow = true;
      }
    }
    try {
      if (n > 0) job.store->Write(buffer, 0, static_cast<int>(n));
    } catch (...) {
      return;
    }
    s.downloadedBytes += static_cast<std::int64_t>(n);
    if (job.stats && n > 0) job.stats->RaiseDataTraffic(static_cast<int>(n));
    job.tokens->ResetRequestTimeout(-1);
    if (overflow) break;
  }
  s.bodyComplete = body.stream.BodyComplete() && !overflow;
}

}  // namespace

ComplexDownloaderSingleThread::ComplexDownloaderSingleThread(std::string url, std::string destPath,
                                                             std::shared_ptr<ComplexDownloadOptions> options,
                                                             bool resumable)
    : resumable_(resumable),
      url_(std::move(url)),
      destPath_(std::move(destPath)),
      options_(std::move(options)),
      stats_(DL::Statistics()),
      bufferSize_(DL::downloadBufferSize) {}

ComplexDownloaderSingleThread::~ComplexDownloaderSingleThread() {
  Stop();
}

void ComplexDownloaderSingleThread::Error(ErrorType t, std::string msg, int code) {
  {
    std::lock_guard lock(errorLock_);
    exception_ = std::make_shared<DownloadErrorException>(t, std::move(msg));
  }
  if (t == ErrorType::HttpError) httpCode_ = code;
  isDone_ = true;
}

DownloadError ComplexDownloaderSingleThread::Exception() const {
  std::lock_guard lock(errorLock_);
  return exception_;
}

void ComplexDownloaderSingleThread::CheckStopped() const {
  if (!tokens_) throw Engine::Async::OperationCanceledException();
  tokens_->ThrowIfCancellationRequested();
}

float ComplexDownloaderSingleThread::Progress() const {
  if (finishing_) return 1.0f;
  if (!fileStream_ || !shared_) return 0.0f;
  const std::int64_t size = fileStream_->Head().Size;
  if (size <= 0) return 0.0f;
  return static_cast<float>(static_cast<double>(shared_->downloadedBytes.load()) / static_cast<double>(size));
}

Task<> ComplexDownloaderSingleThread::Start(std::optional<std::string> eTag, std::int64_t contentLength,
                                            std::shared_ptr<DownloadTokens> tokens, bool sendIfRange) {
  auto self = shared_from_this();
  tokens_ = tokens;
  isDone_ = false;
  try {
    CheckStopped();
    fileStream_ = std::make_shared<NormalDownloadStream>(destPath_, eTag, contentLength, resumable_);
    fileStream_->SetChecksumVerifier(ChecksumVerifyRegistry::GetVerifier(options_->ChecksumType()));
    shared_ = std::make_shared<Shared>();
    shared_->downloadedBytes = fileStream_->Length();
    if (resumable_ && contentLength >= 0 && fileStream_->Length() >= contentLength) co_return;

    CopyJob job;
    job.url = url_;
    job.resumable = resumable_;
    job.sendIfRange = sendIfRange;
    job.eTag = eTag;
    job.contentLength = contentLength;
    job.checksumType = options_->ChecksumType();
    job.bufferSize = bufferSize_;
    job.store = fileStream_;
    job.tokens = tokens;
    job.stats = stats_;
    job.shared = shared_;
    auto shared = shared_;
    // Detached: Stop never waits for it; it holds its own references and ends by itself on a stop
    // (its transfer polls the tokens), completing `ended`.
    Engine::Async::TaskCompletionSource<> ended;
    std::thread([job = std::move(job), shared, ended] {
      try {
        CopyBody(job);
      } catch (...) {
      }
      shared->threadDone = true;
      ended.TrySetResult();
    }).detach();
    auto copying = ended.GetTask();
    co_await copying;
    CheckStopped();
    std::lock_guard g(shared->lock);
    if (shared->failed) Error(shared->failure, shared->message, shared->code);
  } catch (const Engine::Async::OperationCanceledException& e) {
    if (tokens->IsActivelyCancelled(e.Token())) {
      Error(ErrorType::Cancelled, "下载被取消");
    } else {
      Error(ErrorType::Timeout, "请求超时");
    }
  } catch (const IOException& e) {
    Error(ErrorType::StorageIOError, e.what());
  } catch (const std::exception& e) {
    Error(ErrorType::InternalError, e.what());
  }
}

Task<> ComplexDownloaderSingleThread::TryFinishDownload() {
  auto self = shared_from_this();
  if (!fileStream_) co_return;
  finishing_ = true;
  auto store = fileStream_;
  const std::int64_t size = store->Head().Size;
  const bool complete = size < 0 ? (shared_ && shared_->bodyComplete.load()) : store->Length() == size;
  if (!complete) {
    if (size < 0) {
      Error(ErrorType::NetworkError, "无法读取目标资源");
    } else {
      Error(ErrorType::InternalError, "下载的文件不完整");
    }
    co_return;
  }
  // Built apart from the co_await: temporaries inside an awaited full-expression are not safe with
  // every compiler's coroutines.
  auto token = tokens_ ? tokens_->OperatorToken() : Engine::Async::CancellationToken{};
  auto finish = Engine::Async::RunOnWorker([store] { return store->Finish(); }, token);
  std::optional<std::string> result = co_await finish;
  if (fileStream_ == store) fileStream_.reset();
  if (!IsBlank(options_->ChecksumType()) && !ChecksumEquals(result, options_->Checksum())) {
    Error(ErrorType::ChecksumMismatch, "校验码验证失败");
  }
  isDone_ = true;
}

void ComplexDownloaderSingleThread::Stop() {
  if (tokens_) tokens_->Cancel();
  isDone_ = true;
  if (fileStream_) {
    fileStream_->Close();
    fileStream_.reset();
  }
  finishing_ = false;
}

}  // namespace Lumeko::DownLoad::Default
