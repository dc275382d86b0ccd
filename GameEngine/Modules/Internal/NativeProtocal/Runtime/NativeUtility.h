// Host services used by the system's own code (not visible to scripts).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/OpenProtocol.h"

namespace Lumeko::Modules::Native {

class NativeUtility {
 public:
  static std::string GetNetworkType();
  static bool GetIsSupportBundle();
  // Member map of the host's app configuration (a JSON object, or a string holding one, re-read up to
  // three times); empty when nothing yields an object.
  static std::map<std::string, OpenProtocol::Data> GetAppConfig();
  static std::string GetHotFixPath(int type);
  static bool StartDownload(const std::string& url, const std::string& title, const std::string& filePath,
                            const std::string& iconUrl, bool restart);
  static bool PauseDownload(const std::string& urlOrPath);
  static bool CancelDownload(const std::string& urlOrPath, bool deleteFile);
  static std::string GetDownloadInfo(const std::string& urlOrPath);
  static bool StartDownloadV1(const std::string& url, const std::string& filePath, const std::string& key);
  static bool CancelDownloadV1(const std::string& url, const std::string& key);
  static std::string GetDownloadInfoV1(const std::string&) { return ""; }

  // The "cleaning" of GetDownloadInfo's raw text. Exposed for tests.
  static std::string CleanDownloadInfo(std::string text);
};

}  // namespace Lumeko::Modules::Native
