#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ComplexDownloaderSingleThread.h"

#include <thread>
#include <vector>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/DL.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/BodyStream.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ChecksumVerifyRegistry.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/MFSHeadHelper.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ReplyCheck.h"
#include "Platform/Async/Awaiters.h"
#include "Platform/Async/CancellationTokenSource.h"
#include "Platform/Async/OperationCanceledException.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Async/WorkerPool.h"

namespace Lumeko::DownLoad::Default {

using Engine::Async::Task;

struct ComplexDownloaderSingleThread::Shared {
  explicit Shared(std::shared_ptr<DownloaderBase::Failure> f) : failure(std::move(f)) {}

  std::shared_ptr<DownloaderBase::Failure> failure;
  // Ends the body transfer: a stop of the tokens, or the low-speed bound.
  std::shared_ptr<BodyControl> control;
  std::atomic<std::int64_t> downloadedBytes{0};  // bytes in D
  std::atomic<std::int64_t> size{-1};            // the entity's, which a 200 of another one changes
  std::atomic<std::int64_t> received{0};         // body bytes read in this attempt
  std::atomic<bool> bodyOpen{false};
  std::atomic<bool> bodyComplete{false};
  Engine::Async::CancellationTokenSource ended;  // cancelled when the copy thread ends
};

namespace {

struct CopyJob {
  std::string url;
  bool resumable = false;
  Entity expected;
  std::optional<std::string> checksumType;
  int bufferSize = 100000;
  std::shared_ptr<OpenedBody> given;
  std::shared_ptr<NormalDownloadStream> store;
  std::shared_ptr<DownloadTokens> tokens;
  std::shared_ptr<IDownloadStatistics> stats;
  std::shared_ptr<ComplexDownloaderSingleThread::Shared> shared;
};

// The copy thread: sends the GET (unless a reply was handed over), judges the reply, appends the
// body. Store failures end it without a report (finishing then finds the file incomplete); failures
// of the request and the transport are recorded.
void CopyBody(const CopyJob& job) {
  auto& s = *job.shared;
  auto& store = *job.store;
  const std::int64_t from = store.Length();
  std::optional<AskedRange> asked;
  OpenedBody body;
  if (job.given) {
    body = std::move(*job.given);
  } else {
    Engine::Net::HttpRequest req(Engine::Net::HttpMethod::Get, job.url);
    if (job.resumable && job.expected.size > 0) {
      if (job.expected.strongTag) req.SetIfRange(*job.expected.strongTag);
      req.SetRange(from, job.expected.size - 1);
      asked = AskedRange{from, job.expected.size - 1};
    }
    body = OpenBody(std::move(req), s.control);
  }
  switch (body.outcome) {
    case OpenedBody::Outcome::Answered: break;
    case OpenedBody::Outcome::Cancelled: s.failure->Record(ErrorType::Cancelled, "下载被取消"); return;
    case OpenedBody::Outcome::TimedOut: s.failure->Record(ErrorType::Timeout, "请求超时"); return;
    case OpenedBody::Outcome::NetworkFailed:
      s.failure->Record(ErrorType::NetworkError, "网络不稳定: " + body.errorText);
      return;
  }
  const int status = static_cast<int>(body.stream.Status());
  const ReplyCheck check = ReplyCheck::Of(status, body.stream.Headers(), job.expected, asked);
  switch (check.verdict) {
    case ReplyVerdict::Range: break;
    case ReplyVerdict::WholeEntity:
      if (from > 0 || !check.sameEntity) {
        // The whole entity instead of the rest, or another entity: the file starts over with it.
        try {
          auto tag = check.sameEntity ? store.Head().ETag : check.entity.strongTag.value_or(MadeUpTag());
          store.Restart(std::move(tag), check.entity.size);
          store.SetChecksumVerifier(ChecksumVerifyRegistry::GetVerifier(job.checksumType));
        } catch (...) {
          auto [type, message] = DownloaderBase::KindOf(std::current_exception(), job.tokens.get());
          s.failure->Record(type, std::move(message));
          return;
        }
        s.downloadedBytes = 0;
      }
      s.size = check.entity.size;
      break;
    case ReplyVerdict::OtherEntity:
    case ReplyVerdict::PastTheEnd:
      s.failure->Record(ErrorType::HttpError, "无法获取到目标资源", status, true);
      return;
    case ReplyVerdict::WrongRange:
    case ReplyVerdict::BadStatus:
      s.failure->Record(ErrorType::HttpError, "无法获取到目标资源", status);
      return;
  }
  const std::int64_t size = s.size;
  s.bodyOpen = true;
  job.tokens->ResetRequestTimeout(-1);
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::max(1, job.bufferSize)));
  bool pastTheEnd = false;
  for (;;) {
    std::size_t n = body.stream.Read(buffer);
    if (n == 0 || job.tokens->IsStopped()) break;
    s.received += static_cast<std::int64_t>(n);
    if (size >= 0) {
      const std::int64_t room = size - store.Length();
      if (static_cast<std::int64_t>(n) > room) {
        n = static_cast<std::size_t>(std::max<std::int64_t>(0, room));
        pastTheEnd = true;
      }
    }
    try {
      if (n > 0) store.Write(buffer, 0, static_cast<int>(n));
    } catch (...) {
      return;
    }
    s.downloadedBytes += static_cast<std::int64_t>(n);
    if (job.stats && n > 0) job.stats->RaiseDataTraffic(static_cast<int>(n));
    job.tokens->ResetRequestTimeout(-1);
    if (pastTheEnd) break;
  }
  if (pastTheEnd && check.verdict == ReplyVerdict::WholeEntity) {
    // A whole body longer than the entity it was taken for is another entity.
    s.failure->Record(ErrorType::HttpError, "无法获取到目标资源", status, true);
    return;
  }
  if (!pastTheEnd && !body.stream.BodyComplete() && !job.tokens->IsStopped()) {
    s.failure->Record(ErrorType::NetworkError, "无法读取目标资源");
    return;
  }
  s.bodyComplete = true;
}

}  // namespace

ComplexDownloaderSingleThread::ComplexDownloaderSingleThread(std::string url, std::string destPath,
                                                             std::shared_ptr<ComplexDownloadOptions> options,
                                                             bool resumable)
    : resumable_(resumable),
      url_(std::move(url)),
      destPath_(std::move(destPath)),
      options_(std::move(options)),
      stats_(DL::Statistics()) {}

ComplexDownloaderSingleThread::~ComplexDownloaderSingleThread() {
  Stop();
}

void ComplexDownloaderSingleThread::CheckStopped() const {
  if (!tokens_) throw Engine::Async::OperationCanceledException();
  tokens_->ThrowIfCancellationRequested();
}

std::int64_t ComplexDownloaderSingleThread::HeldBytes() const {
  return shared_ ? shared_->downloadedBytes.load() : 0;
}

std::int64_t ComplexDownloaderSingleThread::EntitySize() const {
  return fileStream_ && shared_ ? shared_->size.load() : 0;
}

void ComplexDownloaderSingleThread::DiscardState() {
  if (fileStream_) {
    fileStream_->Discard(true);
    fileStream_.reset();
  }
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
    shared_ = std::make_shared<Shared>(failure_);
    shared_->downloadedBytes = fileStream_->Length();
    shared_->size = contentLength;
    if (resumable_ && contentLength >= 0 && fileStream_->Length() >= contentLength) co_return;

    CopyJob job;
    job.url = url_;
    job.resumable = resumable_;
    job.expected = Entity{sendIfRange ? eTag : std::nullopt, contentLength};
    job.checksumType = options_->ChecksumType();
    job.bufferSize = BufferSize();
    job.given = std::move(given_);
    if (job.given) {
      // The handed-over transfer goes on under these tokens, and the bound can end it.
      shared_->control = job.given->control;
      shared_->control->HandOver(tokens);
    } else {
      shared_->control = std::make_shared<BodyControl>(tokens);
    }
    job.store = fileStream_;
    job.tokens = tokens;
    job.stats = stats_;
    job.shared = shared_;
    auto shared = shared_;
    // Detached: Stop never waits for it; it holds its own references and ends by itself on a stop
    // (its transfer polls the tokens).
    Engine::Async::TaskCompletionSource<> ended;
    std::thread([job = std::move(job), shared, ended] {
      try {
        CopyBody(job);
      } catch (...) {
      }
      shared->ended.Cancel();
      ended.TrySetResult();
    }).detach();
    auto copying = ended.GetTask();
    // Watch the copy thread every 100 ms (or as soon as it ends) for a stop and for a trickle.
    while (!copying.IsDone()) {
      try {
        auto tick = Engine::Async::Delay(std::chrono::milliseconds(100), shared->ended.Token());
        co_await tick;
      } catch (const Engine::Async::OperationCanceledException&) {
      }
      CheckStopped();
      if (shared->bodyOpen && lowSpeed_.TooSlow(shared->received)) {
        Error(ErrorType::Timeout, "请求超时");
        shared->control->Abort();
        co_await copying;  // it ends within one poll of its transfer; what it records now is dropped
        co_return;
      }
    }
    CheckStopped();
    if (failure_->Exception()) {
      if (failure_->EntityChanged()) DiscardState();
      isDone_ = true;
    }
  } catch (...) {
    Error(std::current_exception(), tokens.get());
  }
}

Task<> ComplexDownloaderSingleThread::TryFinishDownload() {
  auto self = shared_from_this();
  if (!fileStream_) co_return;
  finishing_ = true;
  auto store = fileStream_;
  const std::int64_t size = shared_->size;
  const bool complete = size < 0 ? shared_->bodyComplete.load() : store->Length() == size;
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
    // A download that cannot resume has no use for its head.
    if (resumable_) {
      fileStream_->Close();
    } else {
      fileStream_->Discard(false);
    }
    fileStream_.reset();
  }
  finishing_ = false;
}

}  // namespace Lumeko::DownLoad::Default
