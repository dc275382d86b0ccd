/*
 * Downloads a list of entries one after another into one folder, reporting one combined progress
 * and one result. Start creates the tokens and awaits Run, which asks for the sizes, then gives
 * each entry its own ComplexDownloadDetail and polls it until it ends. The first failure ends the
 * queue, and the entries after it are not started. currentIndex_ links the two sides: Run counts
 * with it, UpdateProgress weighs by it, and Stop sets it to -1 to make Run leave.
 */
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/DownloadQueue.h"

#include <cmath>
#include <filesystem>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/DL.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ChecksumVerifyRegistry.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ComplexDownloadDetail.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/HttpDownloader.h"
#include "Platform/Async/Awaiters.h"
#include "Platform/Async/OperationCanceledException.h"
#include "Platform/Log/Debug.h"

namespace Lumeko::DownLoad::Default {

using Engine::Async::Task;

DownloadQueue::DownloadQueue(std::vector<QueueItem> items, std::string destDirectory,
                             std::shared_ptr<ComplexDownloadOptions> defaultOptions)
    : destDir_(std::move(destDirectory)),
      defaultOptions_(defaultOptions ? std::move(defaultOptions) : std::make_shared<ComplexDownloadOptions>()),
      items_(std::move(items)) {}

DownloadQueue::~DownloadQueue() {
  if (tokens_) tokens_->Dispose();
}

// Takes FileName, or else the text after the URL's last slash: "files/b.bin" gives "b.bin". A URL
// ending in a slash leaves an empty name, so the result is nullopt and Run fails the queue.
std::optional<std::string> DownloadQueue::EntryPath(const std::string& folder, const QueueItem& item) {
  std::string name;
  if (!IsBlank(item.FileName)) {
    name = *item.FileName;
  } else {
    const std::string& url = item.Url();
    auto slash = url.rfind('/');
    name = slash == std::string::npos ? url : url.substr(slash + 1);
  }
  // One plain name: no folder part, nothing absolute, not "." or "..".
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\\') != std::string::npos || name.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  return (std::filesystem::path(folder) / name).string();
}

// Weighs entries by size when all sizes are known: with sizes 100 and 300, half of the second
// entry gives (100 + 150) / 400 = 0.625. Without sizes each entry counts the same, so half of the
// second of two gives 0.25 + 0.5 = 0.75.
void DownloadQueue::UpdateProgress(float progress) {
  if (currentIndex_ == -1) return;
  float result;
  if (bytes_) {
    double total = 0, before = 0;
    for (std::size_t i = 0; i < bytes_->size(); ++i) {
      total += static_cast<double>((*bytes_)[i]);
      if (static_cast<int>(i) < currentIndex_) before += static_cast<double>((*bytes_)[i]);
    }
    const float current = static_cast<std::size_t>(currentIndex_) < bytes_->size()
                              ? std::floor(static_cast<float>((*bytes_)[static_cast<std::size_t>(currentIndex_)]) * progress)
                              : 0.0f;
    result = total > 0 ? static_cast<float>((before + current) / total) : 0.0f;
  } else {
    const float share = 1.0f / static_cast<float>(items_.size());
    result = share * progress + share * static_cast<float>(currentIndex_);
  }
  progress_ = result;
  if (onProgress_) onProgress_(result);
}

void DownloadQueue::Done() {
  if (isDone_) return;
  isDone_ = true;
  // A completion handler may drop the last outside reference to the queue; this one keeps it alive
  // until Done returns.
  auto keep = weak_from_this().lock();
  complete_.Raise();
  // Called through a copy, so a handler that clears or replaces onComplete_ does not destroy the
  // function while it runs.
  if (auto cb = onComplete_) cb(!exception_);
}

void DownloadQueue::Fail(ErrorType t, std::string msg) {
  // Set before Done, which derives the success flag from exception_.
  exception_ = std::make_shared<DownloadErrorException>(t, std::move(msg));
  Done();
}

void DownloadQueue::Stop() {
  if (tokens_) tokens_->Dispose();
  Fail(ErrorType::Cancelled, "下载被主动取消");
  if (auto job = std::dynamic_pointer_cast<ComplexDownloadDetail>(currentDetail_)) job->Dispose();
  // Run's poll loop sees -1 after its next delay and gives up; UpdateProgress ignores calls from
  // here on.
  currentIndex_ = -1;
}

void DownloadQueue::SetCallbacks(std::function<void(float)> onProgress, std::function<void(bool)> onComplete) {
  onProgress_ = std::move(onProgress);
  onComplete_ = std::move(onComplete);
}

void DownloadQueue::Dispose() {
  // Stop comes first so that an unfinished queue still reports its cancellation through the
  // callbacks cleared below.
  Stop();
  onProgress_ = nullptr;
  onComplete_ = nullptr;
}

Task<> DownloadQueue::Start() {
  if (started_ || currentIndex_ >= 0) co_return;
  started_ = true;
  auto self = shared_from_this();
  if (items_.empty()) {
    Done();  // nothing to fetch: done at once, without failure
    co_return;
  }
  tokens_ = std::make_shared<DownloadTokens>();
  auto tokens = tokens_;
  auto run = Run();
  co_await run;
  tokens->Dispose();
}

Task<> DownloadQueue::Run() {
  auto self = shared_from_this();
  auto tokens = tokens_;
  isDone_ = false;
  std::error_code ec;
  // create_directories also returns false when the folder already exists, so false counts as
  // failure only together with an error code.
  if (destDir_.empty() || (!std::filesystem::create_directories(destDir_, ec) && ec) ||
      !std::filesystem::is_directory(destDir_, ec)) {
    Fail(ErrorType::StorageIOError, "无法创建下载目录: " + destDir_);
    co_return;
  }

  // Size probe: one HEAD per entry, until one gives no usable size.
  try {
    bytes_.emplace(items_.size(), 0);
    for (std::size_t i = 0; i < items_.size(); ++i) {
      tokens->ThrowIfCancellationRequested();
      auto probe = HttpDownloader::HeadSizeAsync(items_[i].Url(), tokens->TimeoutToken());
      std::int64_t size = co_await probe;
      if (isDone_) co_return;  // stopped meanwhile
      if (size <= 0) {
        // One unknown size would distort the weights, so all are dropped and progress falls back
        // to equal shares.
        bytes_.reset();
        break;
      }
      (*bytes_)[i] = size;
    }
  } catch (const Engine::Async::OperationCanceledException& e) {
    // A timeout arrives as the same exception type as a cancel; the token it carries and the
    // disposed state tell them apart.
    if (tokens->IsActivelyCancelled(e.Token()) || tokens->IsDisposed()) {
      Fail(ErrorType::Cancelled, "下载被取消");
    } else {
      Fail(ErrorType::Timeout, "请求超时");
    }
    co_return;
  } catch (const std::exception& e) {
    Engine::Debug::LogException(e);
    Fail(ErrorType::InternalError, e.what());
    co_return;
  }

  for (currentIndex_ = 0; currentIndex_ < static_cast<int>(items_.size()); ++currentIndex_) {
    if (tokens->IsStopped() || isDone_) {
      Fail(ErrorType::Cancelled, "下载被取消");
      co_return;
    }
    const QueueItem& item = items_[static_cast<std::size_t>(currentIndex_)];
    auto dest = EntryPath(destDir_, item);
    if (!dest) {
      Fail(ErrorType::StorageIOError, "文件名不在下载目录内: " + item.FileName.value_or(item.Url()));
      co_return;
    }
    std::shared_ptr<ComplexDownloadOptions> options = defaultOptions_;
    if (item.Options) {
      const auto& o = *item.Options;
      // An entry's own options replace the queue's defaults as a whole; the two are not merged.
      options = std::make_shared<ComplexDownloadOptions>(o.ChecksumType(), o.Checksum(), o.Resumable(), o.ThreadCount());
    }
    auto job = std::make_shared<ComplexDownloadDetail>(item.Url(), *dest, options);
    currentDetail_ = job;
    auto child = tokens->GetChild();
    bool cancelled = false;
    try {
      Task<> run = job->Start(child, true);
      // Polled every 100 ms instead of awaited, so that progress is reported and a stop noticed
      // while the job runs.
      while (run.IsValid() && !run.IsDone()) {
        if (child->IsStopped() || currentIndex_ == -1) throw Engine::Async::OperationCanceledException(child->OperatorToken());
        UpdateProgress(job->IsDone() ? 1.0f : job->Progress());
        co_await Engine::Async::Delay(std::chrono::milliseconds(100));
      }
    } catch (const Engine::Async::OperationCanceledException&) {
      cancelled = true;
    } catch (const std::exception& e) {
      Engine::Debug::LogException(e);
    }
    // Were the child the queue's own tokens, disposing it here would stop the entries that follow.
    if (child != tokens) child->Dispose();
    // Stop may come during a delay in which the job also ends, so the loop exits without throwing.
    // The -1 still shows it, and returning here keeps the increment from turning it into entry 0.
    if (cancelled || currentIndex_ == -1) {
      job->Dispose();
      Fail(ErrorType::Cancelled, "下载被取消");
      co_return;
    }
    // The task is never awaited, so the job's outcome is read from the job itself.
    auto failure = job->Exception();
    job->Dispose();
    if (failure) {
      exception_ = failure;
      Done();
      co_return;
    }
  }
  Done();
}

std::shared_ptr<IDownloadQueue> DownloadManagerQueue::Queue(std::vector<QueueItem> items, const std::string& defaultDir,
                                                            std::shared_ptr<ComplexDownloadOptions> defaultOptions) {
  auto queue = std::make_shared<DownloadQueue>(std::move(items), defaultDir, std::move(defaultOptions));
  // Nobody awaits the task; Start holds its own reference, which keeps the queue alive while it
  // runs even if the caller drops the result.
  queue->Start().Forget();
  return queue;
}

}  // namespace Lumeko::DownLoad::Default
