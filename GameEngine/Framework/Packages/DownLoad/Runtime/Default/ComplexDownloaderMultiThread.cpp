#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ComplexDownloaderMultiThread.h"

#include <thread>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/DL.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/BodyStream.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ChecksumVerifyRegistry.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ReplyCheck.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/StoreExceptions.h"
#include "Platform/Async/Awaiters.h"
#include "Platform/Async/OperationCanceledException.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Async/WorkerPool.h"

namespace Lumeko::DownLoad::Default {

using Engine::Async::Task;

struct ComplexDownloaderMultiThread::DownloadThread {
  int threadIndex = 0;
  std::shared_ptr<MultiFileStream> fs;
  std::shared_ptr<DownloadTokens> tokens;
  std::shared_ptr<std::mutex> locker;
  std::shared_ptr<DownloaderBase::Failure> failure;
  // Ends the range's body transfer: a stop of the tokens, a dispose, or the low-speed bound.
  std::shared_ptr<BodyControl> control;
  std::string url;
  Entity expected;
  int bufferSize = 100000;
  std::atomic<std::int64_t> lastRead{0};
  std::atomic<bool> disposed{false};
  std::atomic<bool> bodyOpen{false};
  std::mutex lock;                    // guards `whole`
  std::shared_ptr<OpenedBody> whole;  // the 200 this range was answered with
  bool handedOff = false;             // caller's loop only: `whole` went to the downloader
  Task<> task;

  // Bytes stored since the last call, taken and reset in one step.
  std::int64_t LastRead() { return lastRead.exchange(0); }
  // The copy thread stores and records nothing more, and its transfer ends (unless its reply was
  // handed over: that transfer is someone else's now).
  void Dispose() {
    disposed = true;
    if (!handedOff) control->Abort();
  }
  void Fail(ErrorType t, std::string m, int code = 0, bool entityChanged = false) {
    if (!disposed) failure->Record(t, std::move(m), code, entityChanged);
  }
};

namespace {

using Range = ComplexDownloaderMultiThread::DownloadThread;

// The copy thread of one range: sends its GET, judges the reply, stores the body up to the range end.
// Store failures end it without a report (the range stays short and finishing reports it); failures of
// the request and the transport are recorded.
void CopyRange(const std::shared_ptr<Range>& r, std::int64_t pos, std::int64_t end) {
  Engine::Net::HttpRequest req(Engine::Net::HttpMethod::Get, r->url);
  if (r->expected.strongTag) req.SetIfRange(*r->expected.strongTag);
  req.SetRange(pos, end);
  OpenedBody body = OpenBody(std::move(req), r->control);
  switch (body.outcome) {
    case OpenedBody::Outcome::Answered: break;
    case OpenedBody::Outcome::Cancelled: r->Fail(ErrorType::Cancelled, "下载被取消"); return;
    case OpenedBody::Outcome::TimedOut: r->Fail(ErrorType::Timeout, "请求超时"); return;
    case OpenedBody::Outcome::NetworkFailed: r->Fail(ErrorType::NetworkError, "网络不稳定: " + body.errorText); return;
  }
  const int status = static_cast<int>(body.stream.Status());
  switch (ReplyCheck::Of(status, body.stream.Headers(), r->expected, AskedRange{pos, end}).verdict) {
    case ReplyVerdict::Range: break;
    case ReplyVerdict::WholeEntity: {
      std::lock_guard g(r->lock);
      r->whole = std::make_shared<OpenedBody>(std::move(body));
      return;
    }
    case ReplyVerdict::OtherEntity:
    case ReplyVerdict::PastTheEnd: r->Fail(ErrorType::HttpError, "无法获取到目标资源", status, true); return;
    case ReplyVerdict::WrongRange:
    case ReplyVerdict::BadStatus: r->Fail(ErrorType::HttpError, "无法获取到目标资源", status); return;
  }
  r->bodyOpen = true;
  r->tokens->ResetRequestTimeout(-1);
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::max(1, r->bufferSize)));
  while (pos <= end) {
    std::size_t n = body.stream.Read(buffer);
    if (n == 0 || r->disposed.load() || r->tokens->IsStopped()) break;
    n = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(n), end - pos + 1));
    try {
      std::lock_guard g(*r->locker);
      r->fs->Write(pos, buffer, 0, static_cast<int>(n));
    } catch (...) {
      return;  // a closed store or a full disk: the range stays short and finishing reports it
    }
    pos += static_cast<std::int64_t>(n);
    r->lastRead += static_cast<std::int64_t>(n);
    r->tokens->ResetRequestTimeout(-1);
  }
  if (pos <= end && !body.stream.BodyComplete() && !r->tokens->IsStopped()) {
    r->Fail(ErrorType::NetworkError, "无法读取目标资源");
  }
}

}  // namespace

ComplexDownloaderMultiThread::ComplexDownloaderMultiThread(std::string url, std::string destPath,
                                                           std::shared_ptr<ComplexDownloadOptions> options)
    : url_(std::move(url)),
      destPath_(std::move(destPath)),
      options_(std::move(options)),
      stats_(DL::Statistics()),
      locker_(std::make_shared<std::mutex>()) {}

ComplexDownloaderMultiThread::~ComplexDownloaderMultiThread() {
  Stop();
}

std::int64_t ComplexDownloaderMultiThread::EntitySize() const {
  auto head = fileStream_ ? fileStream_->HeadData() : std::nullopt;
  return head ? head->Size : 0;
}

std::int64_t ComplexDownloaderMultiThread::HeldBytes() const {
  auto fs = fileStream_;
  std::int64_t sum = 0;
  try {
    for (int i = 0; fs && i < fs->SectionCount(); ++i) sum += fs->GetSectionPosition(i, true);
  } catch (const std::exception&) {
    return 0;
  }
  return sum;
}

void ComplexDownloaderMultiThread::DisposeThreads() {
  for (auto& t : threads_) t->Dispose();
  threads_.clear();
}

void ComplexDownloaderMultiThread::DiscardState() {
  if (fileStream_) {
    fileStream_->Close();
    fileStream_.reset();
  }
  MultiFileStream::Delete(destPath_);
}

Task<> ComplexDownloaderMultiThread::Start(std::optional<std::string> eTag, std::int64_t contentLength,
                                           std::shared_ptr<DownloadTokens> tokens, bool sendIfRange) {
  auto self = shared_from_this();
  tokens_ = tokens;
  isDone_ = false;
  if (!tokens) {
    Error(std::make_exception_ptr(Engine::Async::OperationCanceledException()), nullptr);
    co_return;
  }
  try {
    const int n = MultiFileStream::EffectiveThreadCount(contentLength, options_->ThreadCount());
    fileStream_ = std::make_shared<MultiFileStream>(destPath_, MFSHeadData(n, contentLength, eTag), true);
    fileStream_->SetChecksumVerifier(ChecksumVerifyRegistry::GetVerifier(options_->ChecksumType()));
  } catch (const IOException& e) {
    fileStream_.reset();
    Error(ErrorType::StorageIOError, e.what());
    co_return;
  }
  const Entity expected{sendIfRange ? eTag : std::nullopt, contentLength};
  for (int i = 0; i < fileStream_->SectionCount(); ++i) {
    auto t = std::make_shared<DownloadThread>();
    t->threadIndex = i;
    t->fs = fileStream_;
    t->tokens = tokens;
    t->control = std::make_shared<BodyControl>(tokens);
    t->locker = locker_;
    t->failure = failure_;
    t->url = url_;
    t->expected = expected;
    t->bufferSize = BufferSize();
    threads_.push_back(t);
  }
  running_ = static_cast<int>(threads_.size());
  for (auto& t : threads_) t->task = FetchRange(t);

  auto threads = threads_;
  std::int64_t stored = 0;
  for (;;) {
    std::int64_t sum = 0;
    for (auto& t : threads) sum += t->LastRead();
    stored += sum;
    if (sum > 0 && stats_) stats_->RaiseDataTraffic(static_cast<int>(sum));
    bool running = false, bodyOpen = false;
    for (auto& t : threads) {
      bodyOpen = bodyOpen || t->bodyOpen.load();
      if (!t->task.IsDone()) {
        running = true;
      } else if (t->task.IsFaulted() || t->task.IsCanceled()) {
        (void)t->task.Exception();
        Error(ErrorType::InternalError, "下载任务被意外中止");
        co_return;  // the ranges stay until the downloader is stopped
      }
    }
    if (Exception()) {
      isDone_ = true;
      if (EntityChanged()) {
        DisposeThreads();
        DiscardState();
      }
      break;
    }
    if (whole_) {
      // The server ignores ranges: the job goes on as one stream with this reply.
      DisposeThreads();
      DiscardState();
      co_return;
    }
    if (!running) break;
    if (bodyOpen && lowSpeed_.TooSlow(stored)) {
      Error(ErrorType::Timeout, "请求超时");
      for (auto& t : threads) t->control->Abort();
      // Each ends within one poll of its transfer; what they record now is dropped.
      for (auto& t : threads) {
        auto ending = t->task;
        try {
          co_await ending;
        } catch (...) {
        }
      }
      break;
    }
    try {
      // A tick, or less once the last range has ended.
      auto tick = Engine::Async::Delay(std::chrono::milliseconds(100), rangesEnded_.Token());
      co_await tick;
    } catch (const Engine::Async::OperationCanceledException&) {
    }
    if (tokens_ != tokens) co_return;
  }
  DisposeThreads();
}

Task<> ComplexDownloaderMultiThread::FetchRange(std::shared_ptr<DownloadThread> range) {
  auto self = shared_from_this();
  struct Ended {  // however the fetch ends, the last one wakes the supervision
    ComplexDownloaderMultiThread& d;
    ~Ended() {
      if (--d.running_ == 0) d.rangesEnded_.Cancel();
    }
  } ended{*this};
  auto fs = range->fs;
  const std::int64_t pos = fs->GetSectionPosition(range->threadIndex, false);
  const MFSPartData part = fs->GetSectionHeadData(range->threadIndex);
  const std::int64_t end = part.Start + part.Length - 1;
  if (pos > end) co_return;
  try {
    range->tokens->ThrowIfCancellationRequested();
  } catch (...) {
    auto [type, message] = KindOf(std::current_exception(), range->tokens.get());
    range->Fail(type, std::move(message));
    co_return;
  }
  // The copy thread ends by itself on a stop (its transfer polls the tokens), so the range waits for
  // its completion instead of polling it.
  Engine::Async::TaskCompletionSource<> copied;
  std::thread([range, pos, end, copied] {
    try {
      CopyRange(range, pos, end);
    } catch (...) {
    }
    copied.TrySetResult();
  }).detach();
  auto copying = copied.GetTask();
  co_await copying;
  if (range->disposed.load()) co_return;
  if (range->tokens->IsStopped()) {
    range->Fail(ErrorType::NetworkError, "无法读取目标资源");
    co_return;
  }
  std::shared_ptr<OpenedBody> whole;
  {
    std::lock_guard g(range->lock);
    whole = std::move(range->whole);
  }
  if (whole && !whole_) {
    whole_ = std::move(whole);
    range->handedOff = true;
  }
}

Task<> ComplexDownloaderMultiThread::TryFinishDownload() {
  auto self = shared_from_this();
  auto fs = fileStream_;
  if (!fs) co_return;
  finishing_ = true;
  tokens_->ThrowIfCancellationRequested();
  bool complete = true;
  for (int i = 0; i < fs->SectionCount(); ++i) {
    if (fs->GetSectionPosition(i, true) != fs->GetSectionHeadData(i).Length) complete = false;
  }
  if (!complete) {
    Error(ErrorType::InternalError, "下载的文件不完整");
  } else {
    const int threads = fs->HeadData() ? fs->HeadData()->ThreadCount : 1;
    const int bufferSize = BufferSize() * std::max(1, threads);
    auto token = tokens_->OperatorToken();
    auto exportTask = Engine::Async::RunOnWorker([fs, bufferSize] { return fs->ExportToDisk(true, true, bufferSize); }, token);
    std::optional<std::string> result = co_await exportTask;
    fs->Close();
    if (fileStream_ == fs) fileStream_.reset();
    if (!IsBlank(options_->ChecksumType()) && !ChecksumEquals(result, options_->Checksum())) {
      Error(ErrorType::ChecksumMismatch, "校验码验证失败");
    }
  }
  isDone_ = true;
  finishing_ = false;
}

void ComplexDownloaderMultiThread::Stop() {
  isDone_ = true;
  if (tokens_) tokens_->Cancel();
  DisposeThreads();
  if (fileStream_) {
    fileStream_->Close();
    fileStream_.reset();
  }
  finishing_ = false;
}

}  // namespace Lumeko::DownLoad::Default
