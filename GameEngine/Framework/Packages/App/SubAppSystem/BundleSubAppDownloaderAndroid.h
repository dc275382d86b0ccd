// The host downloader of the Android host: "download/startDownload" per archive (never restarted, so
// the host resumes what it kept), its status by address, "download/cancelByFilePath" on a stop.
#pragma once

#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppDownloaderNative.h"

namespace Lumeko::App {

class BundleSubAppDownloaderAndroid : public BundleSubAppDownloaderNative {
 public:
  using BundleSubAppDownloaderNative::BundleSubAppDownloaderNative;

  bool IsCancel() const override { return cancelled_; }
  void Cancel() override { cancelled_ = true; }
  // Cancels the host download under way (its file kept) unless the download has ended, then the base stop.
  void Stop() override;

  void NativeStartDownload(const std::string& url, const std::string& filePath, const std::string& spKey) override;
  // None for an empty answer or one that does not read as a NativeDownloadInfo.
  std::shared_ptr<INativeDownloadInfo> GetDownloadInfo(const std::string& url, const std::string& filePath,
                                                       const std::string& spKey) override;
  // State Success with progress 100.
  bool IsDownloadDone(const INativeDownloadInfo& info) override;

 private:
  bool cancelled_ = false;
};

}  // namespace Lumeko::App
