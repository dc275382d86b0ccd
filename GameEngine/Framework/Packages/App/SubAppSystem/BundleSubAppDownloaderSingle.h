// The per-entry batch with each archive fetched in-process through the download engine ("md5" checked
// by the engine), polled every TimeStep ms. It fails at once when the network goes or Wi-Fi changes to
// mobile data since the batch started.
#pragma once

#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppDownloaderBase.h"
#include "Platform/Async/CancellationTokenSource.h"

namespace Lumeko::App {

class BundleSubAppDownloaderSingle : public BundleSubAppDownloaderBase {
 public:
  using BundleSubAppDownloaderBase::BundleSubAppDownloaderBase;

  Engine::Async::Task<bool> DownFileAsync(std::string subAppId, std::string resRoot, KeyResourceModel entry) override;
  bool IsCancel() const override { return cancellation_.IsCancellationRequested(); }
  void Cancel() override { cancellation_.Cancel(); }

 private:
  Engine::Async::CancellationTokenSource cancellation_;
};

}  // namespace Lumeko::App
