/*
 * Connects the polling loop of BundleSubAppDownloaderNative to the Android host calls. The loop
 * starts a transfer through NativeStartDownload, then asks GetDownloadInfo by address until
 * IsDownloadDone agrees or the loop gives up. A stop goes by file path instead, using the
 * curDownloadFile that the loop sets.
 */
#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppDownloaderAndroid.h"

#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeUtility.h"

namespace Lumeko::App {

using Modules::Native::NativeUtility;

void BundleSubAppDownloaderAndroid::Stop() {
  // An ended download has no host download left to cancel (a stop inside a stop would cancel twice).
  if (!IsDone() && !curDownloadFile.empty()) NativeUtility::CancelDownload(curDownloadFile, false);
  // Must come after the host cancel: the base stop reports the failure, which sets IsDone and
  // would make the test above skip the cancel.
  BundleSubAppDownloaderNative::Stop();
}

void BundleSubAppDownloaderAndroid::NativeStartDownload(const std::string& url, const std::string& filePath,
                                                        const std::string&) {
  NativeUtility::StartDownload(url, "", filePath, "", false);
}

std::shared_ptr<INativeDownloadInfo> BundleSubAppDownloaderAndroid::GetDownloadInfo(const std::string& url,
                                                                                    const std::string&,
                                                                                    const std::string&) {
  std::string text = NativeUtility::GetDownloadInfo(url);
  // The polling loop counts a null result as one poll without status.
  if (text.empty()) return nullptr;
  return NativeDownloadInfo::Read(text);
}

bool BundleSubAppDownloaderAndroid::IsDownloadDone(const INativeDownloadInfo& info) {
  // Both conditions are needed; progress 100 in another state keeps the loop polling.
  return info.GetState() == static_cast<std::int32_t>(NativeDownloadState::Success) && info.progress == 100;
}

}  // namespace Lumeko::App
