// A running package download of one module: progress, the failure that ended it, its steps and one
// completion.
//
// Invariants every downloader keeps:
//  - IsDone turns true once, at success or at the first failure report; the Complete event and then
//    the completion callback run once, right after. Later failure reports only replace Exception.
//  - Complete handlers and the callbacks may dispose the downloader; the running batch keeps it alive
//    until it has returned.
//  - Main thread only.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "GameEngine/Framework/Packages/App/Util/IYieldableAndAwaitable.h"
#include "Platform/Async/Task.h"
#include "Platform/Reflection/TypeBuilder.h"

namespace Lumeko::SubAppSys {

class ISubAppDownloadDetail : public App::Util::IYieldableAndAwaitable {
 public:
  // A download error of the engine (Lumeko::DownLoad::DownloadErrorException, with its kind) or a
  // plain failure; none while nothing failed.
  using Failure = std::shared_ptr<const std::exception>;
  using ProgressCallback = std::function<void(float)>;
  using CompleteCallback = std::function<void(bool)>;
  using StepCallback = std::function<void(const std::string& key)>;

  virtual std::string SubAppId() const = 0;
  // 0..1.
  virtual float Progress() const = 0;
  virtual Failure Exception() const = 0;
  // Runs the whole batch; the outcome comes through the completion callback, not the task.
  virtual Engine::Async::Task<> StartDownload() = 0;
  // Stops the download and reports a cancelled failure (nothing once the download has ended).
  virtual void Stop() = 0;
  virtual void SetCallbacks(ProgressCallback onProgress, CompleteCallback onComplete) = 0;
  virtual void SetSetpCallbacks(StepCallback onStartStep, StepCallback onCompleteStep) = 0;
  // Stops, then drops the progress, completion and step-end callbacks.
  virtual void Dispose() = 0;
};

// Scripts reach a running download (SubAppDownloadManager.downloadDetail) through general access.
LUMEKO_REFLECTABLE(ISubAppDownloadDetail);

}  // namespace Lumeko::SubAppSys

namespace Lumeko::App {
using SubAppSys::ISubAppDownloadDetail;
}  // namespace Lumeko::App
