// Server files for scripts: downloads an address into "ServerFiles_kv2" of the temporary cache folder
// and reports each finished download to one script callback; tells whether a file is already there.
//
// Invariants: main thread only. One download per address at a time (a second request reports the
// running one). Every target is checked to stay below SavePath: a name from a script or an address
// that climbs out is never written (the download ends unsuccessful) and never reported as present.
// A download that ends, written or not, leaves DownloadItems and reaches the callback set when it
// started (none after Dispose).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GameEngine/Framework/Scripts/Base/Singletons/Singleton.h"

namespace Lumeko::Modules::Addressable {
class ResourceWebRequester;
}

namespace Lumeko::Modules::SubAppSys {

class DownloadItem {
 public:
  std::string key;  // the address being downloaded
  bool success = false;

  // The web request's error text (none while there is none), progress and end; after the request is
  // released they keep their last values.
  std::optional<std::string> errorCode() const;
  float progress() const;
  bool isDone() const;

  void Attach(std::shared_ptr<Addressable::ResourceWebRequester> request) { request_ = std::move(request); }
  // Keeps the request's last values and gives the request back to its pool.
  void Release();

 private:
  std::shared_ptr<Addressable::ResourceWebRequester> request_;
  std::optional<std::string> error_;
  float progress_ = 0;
  bool done_ = false;
};

class ServerFileDownload : public Framework::Base::Singleton::Singleton<ServerFileDownload> {
 public:
  using Callback = std::function<void(const std::string& url, const std::shared_ptr<DownloadItem>& item)>;
  static constexpr const char* FOLDER_NAME = "ServerFiles_kv2";

  ServerFileDownload();

  void RegisterCallback(Callback callback);
  void LogoutCallback();
  // False for a null or empty text; otherwise whether the pattern matches.
  static bool IsMatch(const std::string& expression, const std::optional<std::string>& str);
  bool IsExist(const std::string& url) const;
  // SavePath joined with the file name, or with the last path segment of an address; "" (logged) for a
  // name that would leave SavePath.
  std::string GetFilePath(const std::string& fileName) const;
  bool GetDownloadStatus(const std::string& url) const;
  std::shared_ptr<DownloadItem> GetDownloadItems(const std::string& url) const;
  void DownloadWebResource(const std::string& url, const std::string& fileName = "");
  void Dispose() override;
  // The MD5 of the text's UTF-8 bytes, 32 lower-case hex digits; none for none.
  std::optional<std::string> GetStringMD5(const std::optional<std::string>& value) const;
  std::string SavePath() const;

  const std::vector<std::shared_ptr<DownloadItem>>& DownloadItems() const;
  void SetDownloadItems(std::vector<std::shared_ptr<DownloadItem>> items);

  // The state a running download shares with its object (internal).
  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace Lumeko::Modules::SubAppSys
