// A running download (one file or a queue): progress, failure, status, completion.
#pragma once

#include <cstdint>
#include <functional>

#include "GameEngine/Framework/Packages/App/Util/IYieldableAndAwaitable.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/DownloadErrorException.h"

namespace Lumeko::DownLoad {

// The Complete event (AddComplete/RemoveComplete) and IsDone come from IYieldableAndAwaitable: the event
// is raised once per run on the caller's loop, so `co_await detail` works.
class IDownloadDetail : public Lumeko::App::Util::IYieldableAndAwaitable {
 public:
  virtual float Progress() const = 0;
  virtual DownloadError Exception() const = 0;
  virtual int HttpCode() const = 0;
  virtual void Stop() = 0;
  virtual void SetCallbacks(std::function<void(float)> onProgress, std::function<void(bool)> onComplete) = 0;
  virtual void Dispose() = 0;
};

}  // namespace Lumeko::DownLoad
