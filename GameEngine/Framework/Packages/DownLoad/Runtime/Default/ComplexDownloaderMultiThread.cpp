#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ComplexDownloaderMultiThread.h"

#include <thread>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/DL.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/BodyStream.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ChecksumVerifyRegistry.h"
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
  std::string url;
  std::optional<std::string> ifRange;
  int bufferSize = 100000;
  std::atomic<std::int64_t> lastRead{0};
  std::atomic<bool> disposed{false};
  std::atomic<bool> threadDone{false};
  // Set by the copy thread before threadDone.
  std::mutex lock;
  bool failed = false;
  ErrorType failure = ErrorType::InternalError;
  std::string message;
  int code = 0;
  Task<> task;

  // Bytes stored since the last call, taken and reset in one step.
  std::int64_t LastRead() { return lastRead.exchange(0); }
  void Dispose() { disposed = true; }
  void Fail(ErrorType t, std::string m, int c = 0) {
    std::lock_guard g(lock);
    failed = true;
    failure = t;
    message = std::move(m);
    code = c;
  }
};

namespace {

using Range = ComplexDownloaderMultiThread::DownloadThread;

// The copy thread of one range: sends its GET, checks the reply, stores the body up to the range end.
void CopyRange(const std::shared_ptr<Range>& r, std::int64_t pos, std::int64_t end, std::int64_t total) {
  Engine::Net::HttpRequest req(Engine::Net::HttpMethod::Get, r->url);
  if (r->ifRange) req.SetIfRange(*r->ifRange);
  req.SetRange(pos, end);
  OpenedBody body = OpenBody(std::move(req), r->tokens);
  switch (body.outcome) {
    case OpenedBody::Outcome::Answered: break;
    case OpenedBody::Outcome::Cancelled: r->Fail(ErrorType::Cancelled, "下载被取消"); return;
    case OpenedBody::Outcome::TimedOut: r->Fail(ErrorType::Timeout, "请求超时"); return;
    case OpenedBody::Outcome::NetworkFailed: r->Fail(ErrorType::NetworkError, "网络不稳定: " + body.errorText); return;
  }
  const long status = body.stream.Status();
  auto cr = body.stream.Headers().GetContentRange();
  if (status != 206 || !cr || cr->first != pos || cr->last != end || cr->total != total) {
    // A 200 (the entity changed) or a range other than the one asked for.
    r->Fail(ErrorType::HttpError, "无法获取到目标资源", static_cast<int>(status));
    return;
  }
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
}

}  // namespace

ComplexDownloaderMultiThread::ComplexDownloaderMultiThread(std::string url, std::string destPath,
                                                           std::shared_ptr<ComplexDownloadOptions> options)
    : url_(std::move(url)),
      destPath_(std::move(destPath)),
      options_(std::move(options)),
      stats_(DL::Statistics()),
      locker_(std::make_shared<std::mutex>()),
      bufferSize_(DL::downloadBufferSize) {}

ComplexDownloaderMultiThread::~ComplexDownloaderMultiThread() {
  Stop();
}

void ComplexDownloaderMultiThread::Error(ErrorType type, std::string message, int code) {
  std::lock_guard lock(lockObj_);
  if (!exception_) {
    exception_ = std::make_shared<DownloadErrorException>(type, std::move(message));
    if (type == ErrorType::HttpError) httpCode_ = code;
  }
  isDone_ = true;
}

DownloadError ComplexDownloaderMultiThread::Exception() const {
  std::lock_guard lock(lockObj_);
  return exception_;
}

float ComplexDownloaderMultiThread::Progress() const {
  if (finishing_) return 1.0f;
  auto fs = fileStream_;
  if (!fs) return 0.0f;
  auto head = fs->HeadData();
  if (!head || head->Size <= 0) return 0.0f;
  std::int64_t sum = 0;
  try {
    for (int i = 0; i < fs->SectionCount(); ++i) sum += fs->GetSectionPosition(i, true);
  } catch (const std::exception&) {
    return 0.0f;
  }
  return static_cast<float>(static_cast<double>(sum) / static_cast<double>(head->Size));
}

Task<> ComplexDownloaderMultiThread::Start(std::optional<std::string> eTag, std::int64_t contentLength,
                                           std::shared_ptr<DownloadTokens> tokens, bool sendIfRange) {
  auto self = shared_from_this();
  tokens_ = tokens;
  isDone_ = false;
  sendIfRange_ = sendIfRange;
  try {
    const int n = MultiFileStream::EffectiveThreadCount(contentLength, options_->ThreadCount());
    fileStream_ = std::make_shared<MultiFileStream>(destPath_, MFSHeadData(n, contentLength, eTag), true);
    fileStream_->SetChecksumVerifier(ChecksumVerifyRegistry::GetVerifier(options_->ChecksumType()));
  } catch (const IOException& e) {
    fileStream_.reset();
    Error(ErrorType::StorageIOError, e.what(), -1);
    co_return;
  }
  const auto head = fileStream_->HeadData();
  for (int i = 0; i < fileStream_->SectionCount(); ++i) {
    auto t = std::make_shared<DownloadThread>();
    t->threadIndex = i;
    t->fs = fileStream_;
    t->tokens = tokens;
    t->locker = locker_;
    t->url = url_;
    if (sendIfRange && head && head->ETag) t->ifRange = head->ETag;
    t->bufferSize = bufferSize_;
    threads_.push_back(t);
  }
  for (auto& t : threads_) t->task = FetchRange(t);

  auto threads = threads_;
  for (;;) {
    std::int64_t sum = 0;
    for (auto& t : threads) sum += t->LastRead();
    if (sum > 0 && stats_) stats_->RaiseDataTraffic(static_cast<int>(sum));
    bool running = false;
    for (auto& t : threads) {
      if (!t->task.IsDone()) {
        running = true;
      } else if (t->task.IsFaulted() || t->task.IsCanceled()) {
        (void)t->task.Exception();
        Error(ErrorType::InternalError, "下载任务被意外中止", -1);
        co_return;  // the ranges stay until the downloader is stopped
      }
    }
    if (!running || Exception()) break;
    co_await Engine::Async::Delay(std::chrono::milliseconds(100));
    if (tokens_ != tokens) co_return;
  }
  for (auto& t : threads) t->Dispose();
  threads_.clear();
}

Task<> ComplexDownloaderMultiThread::FetchRange(std::shared_ptr<DownloadThread> range) {
  auto self = shared_from_this();
  auto fs = range->fs;
  const std::int64_t pos = fs->GetSectionPosition(range->threadIndex, false);
  const MFSPartData part = fs->GetSectionHeadData(range->threadIndex);
  const std::int64_t end = part.Start + part.Length - 1;
  if (pos > end) co_return;
  try {
    range->tokens->ThrowIfCancellationRequested();
  } catch (const Engine::Async::OperationCanceledException& e) {
    if (range->tokens->IsActivelyCancelled(e.Token())) {
      Error(ErrorType::Cancelled, "下载被取消", 0);
    } else {
      Error(ErrorType::Timeout, "请求超时", 0);
    }
    co_return;
  }
  const std::int64_t total = fs->Length();
  // The copy thread ends by itself on a stop (its transfer polls the tokens), so the range waits for
  // its completion instead of polling it.
  Engine::Async::TaskCompletionSource<> ended;
  std::thread([range, pos, end, total, ended] {
    try {
      CopyRange(range, pos, end, total);
    } catch (...) {
    }
    range->threadDone = true;
    ended.TrySetResult();
  }).detach();
  auto copying = ended.GetTask();
  co_await copying;
  if (range->disposed.load()) co_return;
  if (range->tokens->IsStopped()) {
    Error(ErrorType::NetworkError, "无法读取目标资源", 0);
    co_return;
  }
  std::lock_guard g(range->lock);
  if (range->failed) Error(range->failure, range->message, range->code);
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
    Error(ErrorType::InternalError, "下载的文件不完整", -1);
  } else {
    const int threads = fs->HeadData() ? fs->HeadData()->ThreadCount : 1;
    const int bufferSize = bufferSize_ * std::max(1, threads);
    auto token = tokens_->OperatorToken();
    auto exportTask = Engine::Async::RunOnWorker([fs, bufferSize] { return fs->ExportToDisk(true, true, bufferSize); }, token);
    std::optional<std::string> result = co_await exportTask;
    fs->Close();
    if (fileStream_ == fs) fileStream_.reset();
    if (!IsBlank(options_->ChecksumType()) && !ChecksumEquals(result, options_->Checksum())) {
      Error(ErrorType::ChecksumMismatch, "校验码验证失败", -1);
    }
  }
  isDone_ = true;
  finishing_ = false;
}

void ComplexDownloaderMultiThread::Stop() {
  isDone_ = true;
  if (tokens_) tokens_->Cancel();
  for (auto& t : threads_) t->Dispose();
  threads_.clear();
  if (fileStream_) {
    fileStream_->Close();
    fileStream_.reset();
  }
  finishing_ = false;
}

}  // namespace Lumeko::DownLoad::Default
