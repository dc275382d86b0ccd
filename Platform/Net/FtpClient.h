// The FTP client of the developer tools, on the same lazily opened libcurl as HTTP: a folder's name
// listing (NLST), a file's size (SIZE) and a download (RETR) with progress.
//
// Invariants:
//  - Only ftp and ftps URLs are spoken; anything else is FtpError(InvalidUrl) before any I/O.
//  - An empty user name logs in anonymously; the credential is never part of an error text.
//  - TLS peers (ftps) are verified like HTTP ones; nothing turns it off.
//  - A download writes into a temporary beside the target and renames it over the target only after
//    the whole file arrived (as many bytes as SIZE announced); on any failure the target is untouched
//    and the temporary removed.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Net/NetError.h"

namespace Engine::Net {

struct FtpCredential {
  std::string userName;
  std::string password;
};

// A refused or failed FTP exchange: why, and the server's last reply code (530 login refused, 550 no
// such file, ...; 0 when the server never answered).
class FtpError : public std::runtime_error {
 public:
  FtpError(NetError kind, long replyCode, const std::string& message)
      : std::runtime_error(message), kind_(kind), replyCode_(replyCode) {}
  NetError Kind() const { return kind_; }
  long ReplyCode() const { return replyCode_; }

 private:
  NetError kind_;
  long replyCode_;
};

class FtpClient {
 public:
  // Time limit of each exchange; zero means none. Downloads have none (they report progress instead)
  // but give up when no byte arrives for this long.
  static constexpr std::chrono::milliseconds DefaultTimeout{30000};

  // The names NLST lists for `folderUrl` (which should end in "/"), one per line, CR and empty lines
  // dropped, in the server's order. Throws FtpError.
  static std::vector<std::string> ListDirectory(const std::string& folderUrl, const FtpCredential& credential,
                                                std::chrono::milliseconds timeout = DefaultTimeout);
  // The size SIZE reports. Throws FtpError.
  static std::int64_t GetFileSize(const std::string& fileUrl, const FtpCredential& credential,
                                  std::chrono::milliseconds timeout = DefaultTimeout);

  // Downloads `fileUrl` into `localPath` on the calling thread (run it on a worker). `onProgress`
  // gets the bytes received so far. `expectedSize` >= 0 is the size the transfer must reach. Throws
  // FtpError for a failed transfer, and Files::FileError when the local file cannot be written.
  static void Download(const std::string& fileUrl, const std::filesystem::path& localPath,
                       const FtpCredential& credential, std::int64_t expectedSize,
                       const std::function<void(std::int64_t received)>& onProgress,
                       std::chrono::milliseconds idleTimeout = DefaultTimeout);
};

}  // namespace Engine::Net
