// The per-file step through a download service of the host, polled every TimeStep milliseconds: start
// the entry's first address, read its status until done, move on to the entry's next address after a
// failing one, then check the archive against the server's MD5 before it may be unpacked.
//
// Invariants:
//  - Once the download has ended (IsDone) or is cancelled, no further address is started: a host
//    download nobody cancels would write the shared archive path under a retry.
//  - The cancel test runs at every poll; 300 polls in a row without a status end the step as Timeout
//    (the host no longer knows the download).
//  - Only an archive whose MD5 equals the entry's hash (letter case ignored) reaches zipFiles; any
//    other is deleted and reported as ChecksumMismatch.
#pragma once

#include <memory>
#include <string>

#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppDownloaderBase.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/NativeDownloadInfo.h"

namespace Lumeko::App {

class BundleSubAppDownloaderNative : public BundleSubAppDownloaderBase {
 public:
  static constexpr int kMaxPollsWithoutStatus = 300;

  using BundleSubAppDownloaderBase::BundleSubAppDownloaderBase;

  Engine::Async::Task<bool> DownFileAsync(std::string subAppId, std::string resRoot, KeyResourceModel entry) override;

  // The host calls of one host generation; the Native class itself does nothing, answers none and false.
  virtual void NativeStartDownload(const std::string& url, const std::string& filePath, const std::string& spKey);
  virtual std::shared_ptr<INativeDownloadInfo> GetDownloadInfo(const std::string& url, const std::string& filePath,
                                                               const std::string& spKey);
  virtual bool IsDownloadDone(const INativeDownloadInfo& info);

  float LastProgress = 0;
  std::string curDownloadFile;
  std::string curSpKey;
};

}  // namespace Lumeko::App
