// A sequential queue: downloads its entries one after another into one folder, reported as one download.
//
// Invariants:
//  - Main thread only, no lock; its steps interleave with Stop only at its 100 ms and network waits.
//  - Completes once (Complete, then onComplete); a later failure replaces Exception but raises nothing.
//  - An entry's file name stays inside the queue folder: one with "..", an absolute name or a folder
//    part fails the entry with StorageIOError and ends the queue.
//  - An empty queue is done at once without failure; a folder that cannot be made fails it with
//    StorageIOError.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/ComplexDownloadOptions.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/IDownloadManagers.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/CompleteEvent.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/DownloadTokens.h"
#include "Platform/Async/Task.h"

namespace Lumeko::DownLoad::Default {

class DownloadQueue final : public IDownloadQueue, public std::enable_shared_from_this<DownloadQueue> {
 public:
  DownloadQueue(std::vector<QueueItem> items, std::string destDirectory,
                std::shared_ptr<ComplexDownloadOptions> defaultOptions = nullptr);
  ~DownloadQueue() override;

  // Runs the queue; does nothing when it runs or has run.
  Engine::Async::Task<> Start();

  std::uint64_t AddComplete(std::function<void()> handler) override { return complete_.Add(std::move(handler)); }
  void RemoveComplete(std::uint64_t id) override { complete_.Remove(id); }
  bool IsDone() const override { return isDone_; }
  float Progress() const override { return progress_; }
  DownloadError Exception() const override { return exception_; }
  int HttpCode() const override { return currentDetail_ ? currentDetail_->HttpCode() : 0; }
  void Stop() override;
  void SetCallbacks(std::function<void(float)> onProgress, std::function<void(bool)> onComplete) override;
  void Dispose() override;

  const std::vector<QueueItem>& Items() const override { return items_; }
  int CurrentIndex() const override { return currentIndex_; }
  std::shared_ptr<IDownloadDetail> CurrentDetail() const override { return currentDetail_; }

  // The progress rule, exposed for its arithmetic: bytes when every size is known, else entries.
  void UpdateProgress(float progress);
  void SetSizesForTests(std::optional<std::vector<std::int64_t>> bytes) { bytes_ = std::move(bytes); }
  void SetCurrentIndexForTests(int index) { currentIndex_ = index; }

  // The destination of an entry, or none when its name would leave the folder.
  static std::optional<std::string> EntryPath(const std::string& folder, const QueueItem& item);

 private:
  Engine::Async::Task<> Run();
  void Done();
  void Fail(ErrorType t, std::string msg);

  std::string destDir_;
  std::optional<std::vector<std::int64_t>> bytes_;
  std::shared_ptr<DownloadTokens> tokens_;
  std::shared_ptr<ComplexDownloadOptions> defaultOptions_;
  std::function<void(float)> onProgress_;
  std::function<void(bool)> onComplete_;
  CompleteEvent complete_;
  std::vector<QueueItem> items_;
  int currentIndex_ = -1;
  std::shared_ptr<IDownloadDetail> currentDetail_;
  DownloadError exception_;
  float progress_ = 0;
  bool isDone_ = false;
  bool started_ = false;
};

class DownloadManagerQueue final : public IDownloadManagerQueue {
 public:
  std::shared_ptr<IDownloadQueue> Queue(std::vector<QueueItem> items, const std::string& defaultDir,
                                        std::shared_ptr<ComplexDownloadOptions> defaultOptions = nullptr) override;
};

}  // namespace Lumeko::DownLoad::Default
