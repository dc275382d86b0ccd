// The host downloader of the iOS host: "file/downloadFile" per archive with its key, the status by key
// (the host of this generation answers none, so a download ends by the poll bound), and
// "file/cancelDownloadFile" on a stop. Nothing in the system creates one.
#pragma once

#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppDownloaderNative.h"

namespace Lumeko::App {

class BundleSubAppDownloaderIOS : public BundleSubAppDownloaderNative {
 public:
  using BundleSubAppDownloaderNative::BundleSubAppDownloaderNative;

  bool IsCancel() const override { return cancelled_; }
  void Cancel() override { cancelled_ = true; }
  // Cancels the host download of curSpKey unless the download has ended, then the base stop.
  void Stop() override;

  void NativeStartDownload(const std::string& url, const std::string& filePath, const std::string& spKey) override;
  std::shared_ptr<INativeDownloadInfo> GetDownloadInfo(const std::string& url, const std::string& filePath,
                                                       const std::string& spKey) override;
  // State 1 with progress 100.
  bool IsDownloadDone(const INativeDownloadInfo& info) override;

 private:
  bool cancelled_ = false;
};

}  // namespace Lumeko::App
