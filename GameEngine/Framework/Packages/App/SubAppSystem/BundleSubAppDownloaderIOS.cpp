/*
 * Connects the polling loop of BundleSubAppDownloaderNative to the iOS host calls. Start, status
 * and cancel all share the key in curSpKey, which the loop sets before each start.
 */
#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppDownloaderIOS.h"

#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeUtility.h"

namespace Lumeko::App {

using Modules::Native::NativeUtility;

void BundleSubAppDownloaderIOS::Stop() {
  // Has to precede the base stop, whose report sets IsDone and would turn this test false.
  if (!IsDone() && !curSpKey.empty()) NativeUtility::CancelDownloadV1(curSpKey, "");
  BundleSubAppDownloaderNative::Stop();
}

void BundleSubAppDownloaderIOS::NativeStartDownload(const std::string& url, const std::string& filePath,
                                                    const std::string& spKey) {
  NativeUtility::StartDownloadV1(url, filePath, spKey);
}

std::shared_ptr<INativeDownloadInfo> BundleSubAppDownloaderIOS::GetDownloadInfo(const std::string&, const std::string&,
                                                                                const std::string& spKey) {
  std::string text = NativeUtility::GetDownloadInfoV1(spKey);
  // Null counts as a poll without status, and enough of them in a row end the download with a
  // timeout.
  if (text.empty()) return nullptr;
  return NativeDownloadInfo_ios::Read(text);
}

bool BundleSubAppDownloaderIOS::IsDownloadDone(const INativeDownloadInfo& info) {
  // Progress 100 alone is not enough; the loop goes on until the state agrees.
  return info.GetState() == 1 && info.progress == 100;
}

}  // namespace Lumeko::App
