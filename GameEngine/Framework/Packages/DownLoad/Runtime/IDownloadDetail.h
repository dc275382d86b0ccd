// A running download (one file or a queue): progress, failure, status, completion.
#pragma once

#include <cstdint>
#include <functional>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/DownloadErrorException.h"

namespace Lumeko::DownLoad {

class IDownloadDetail {
 public:
  virtual ~IDownloadDetail() = default;

  // Completion event, raised once per run on the caller's loop.
  virtual std::uint64_t AddComplete(std::function<void()> handler) = 0;
  virtual void RemoveComplete(std::uint64_t id) = 0;
  virtual bool IsDone() const = 0;

  virtual float Progress() const = 0;
  virtual DownloadError Exception() const = 0;
  virtual int HttpCode() const = 0;
  virtual void Stop() = 0;
  virtual void SetCallbacks(std::function<void(float)> onProgress, std::function<void(bool)> onComplete) = 0;
  virtual void Dispose() = 0;
};

}  // namespace Lumeko::DownLoad
