// What the single-stream and multi-range downloaders share: the first recorded failure under one
// lock, the status of the failed request, the done and finishing flags, the buffer size, the progress
// rule and the reading of failures caught during a transfer.
//
// Invariants:
//  - The first failure recorded wins, whoever records it (the caller's loop or a copy thread); later
//    ones are dropped, and so is their status: HttpCode is that of the winning HttpError, else -1.
//  - Copy threads record through the shared Failure, which outlives the downloader; IsDone changes on
//    the caller's loop only, so a job never sees its downloader done while its transfer still runs.
//  - Progress is 1 while finishing, 0 without a known size, else the bytes held over the size.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/IComplexDownloader.h"

namespace Lumeko::DownLoad::Default {

class DownloaderBase : public IComplexDownloader {
 public:
  class Failure {
   public:
    // False, and nothing changes, when a failure is recorded already.
    bool Record(ErrorType type, std::string message, int code = -1, bool entityChanged = false);
    DownloadError Exception() const;
    int HttpCode() const;
    bool EntityChanged() const;

   private:
    mutable std::mutex lock_;
    DownloadError exception_;
    int httpCode_ = -1;
    bool entityChanged_ = false;
  };

  float Progress() const override;
  bool IsDone() const override { return isDone_.load(); }
  DownloadError Exception() const override { return failure_->Exception(); }
  int HttpCode() const override { return failure_->HttpCode(); }
  int BufferSize() const override { return bufferSize_; }
  void SetBufferSize(int size) override { bufferSize_ = size; }
  bool EntityChanged() const override { return failure_->EntityChanged(); }

  // The kind and message of a failure caught during a transfer, tested in this order: a cancellation
  // by the operator token, any other cancellation (the time-out, disposed tokens, no tokens), use of a
  // disposed object, an I/O failure, anything else.
  static std::pair<ErrorType, std::string> KindOf(std::exception_ptr caught, const DownloadTokens* tokens);

 protected:
  DownloaderBase();

  // Records a failure (the first wins) and ends the transfer.
  void Error(ErrorType type, std::string message, int code = -1);
  void Error(std::exception_ptr caught, const DownloadTokens* tokens);
  // For Progress: bytes held and the entity's size (0 or less without one).
  virtual std::int64_t HeldBytes() const = 0;
  virtual std::int64_t EntitySize() const = 0;

  const std::shared_ptr<Failure> failure_ = std::make_shared<Failure>();
  std::atomic<bool> isDone_{true};
  std::atomic<bool> finishing_{false};

 private:
  int bufferSize_;
};

}  // namespace Lumeko::DownLoad::Default
