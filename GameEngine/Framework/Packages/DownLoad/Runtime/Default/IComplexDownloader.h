// The contract between a download job and its two downloaders (one stream, several ranges).
//
// Start begins at once on the caller's loop; its task ends when every byte is in the store or a
// failure was recorded (failures are recorded, not thrown; a task that faults anyway is an internal
// failure for the job). Stop ends the transfer at once: it closes the store, cancels the operator
// source and sets IsDone without waiting for copy threads, which own what they touch.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/DownloadErrorException.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/BodyStream.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/DownloadTokens.h"
#include "Platform/Async/Task.h"

namespace Lumeko::DownLoad::Default {

class IComplexDownloader {
 public:
  virtual ~IComplexDownloader() = default;

  // `eTag` is stored in the head; `sendIfRange` is true only for a strong tag the server gave, the
  // only kind a ranged request may name in If-Range and replies are compared with. `contentLength` is
  // -1 when not announced.
  virtual Engine::Async::Task<> Start(std::optional<std::string> eTag, std::int64_t contentLength,
                                      std::shared_ptr<DownloadTokens> tokens, bool sendIfRange) = 0;
  virtual void Stop() = 0;
  virtual Engine::Async::Task<> TryFinishDownload() = 0;
  virtual float Progress() const = 0;
  virtual bool IsDone() const = 0;
  virtual DownloadError Exception() const = 0;
  virtual int HttpCode() const = 0;
  virtual int BufferSize() const = 0;
  virtual void SetBufferSize(int size) = 0;
  // With a recorded failure: a reply was of another entity than the kept bytes (or said they reach past
  // its end), and the kept state is removed, so a new start from byte 0 may succeed.
  virtual bool EntityChanged() const = 0;
  // After a transfer that ended without a failure: a whole-entity reply (a 200 to a range request) the
  // downloader could not use, for the single stream to continue from (once; none afterwards).
  virtual std::shared_ptr<OpenedBody> TakeWholeBody() { return nullptr; }
  void Dispose() { Stop(); }
};

}  // namespace Lumeko::DownLoad::Default
