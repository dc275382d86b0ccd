// The developer tools' WebDAV and FTP client: publishes files and folder trees to a WebDAV server,
// fetches with two POST exchanges, lists an FTP folder and downloads one FTP file with progress.
//
// Invariants:
//  - Every HTTP exchange goes without automatic redirects and with a 30 s limit; only DeleteAsync
//    follows a redirect, itself, at most 10 hops, and never carries the authorization value to another
//    scheme, host or port.
//  - Operations run their exchanges on workers and resume on the main loop; results are Result values
//    (or bool for MakeCol); argument failures (missing local file or folder, a bad exclude pattern) fault
//    the task instead.
//  - A file downloaded here (DownloadFile, DownloadFtpFile) appears under its name only once complete;
//    a failed transfer leaves what was there before and no partial file.
//  - Credentials are never logged.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Platform/Async/Task.h"
#include "Platform/Net/FtpClient.h"
#include "Platform/Net/HttpRequest.h"

namespace Lumeko::Modules::WebDav {

class WebDavClient {
 public:
  class Result {
   public:
    Result(bool success, std::string message) : success_(success), errorMessage_(std::move(message)) {}
    bool Success() const { return success_; }
    const std::string& ErrorMessage() const { return errorMessage_; }
    static Result Succeed() { return Result(true, ""); }
    static Result Failed(std::string message) { return Result(false, std::move(message)); }

   private:
    bool success_;
    std::string errorMessage_;
  };

  // (status, percent): 1 while the transfer runs, 5 once the whole file is stored, -1 when it failed
  // (the percent then is the last one reported).
  using FtpProgress = std::function<void(int status, float percent)>;

  static constexpr const char* HttpMethodPropFind = "PROPFIND";
  static constexpr const char* HttpMethodMkCol = "MKCOL";
  static constexpr int RecursiveDepth = 10;
  static constexpr int MaxRedirects = 10;

  static Engine::Async::Task<Result> UploadFileAsync(std::filesystem::path path, std::string targetUrl,
                                                     std::string userName, std::string password);
  static Engine::Async::Task<Result> UploadDirectoryAsync(std::filesystem::path path, std::string targetUrl,
                                                          std::vector<std::string> excludePatterns,
                                                          std::string userName, std::string password);
  static Engine::Async::Task<Result> DeleteAsync(std::string url, std::string userName, std::string password);
  static Engine::Async::Task<bool> MakeCol(std::string url, std::string authorization, bool recursive = true);
  // Logs the properties it fetched; the text is not returned.
  static Engine::Async::Task<Result> GetFileFromUrl(std::string url, std::string userName, std::string password);
  static Engine::Async::Task<Result> DownloadFile(std::string url, std::filesystem::path localPath);
  // On success the fetched text is the result's ErrorMessage.
  static Engine::Async::Task<Result> GetContentFromUrl(std::string url);

  // "Basic " + Base64(UTF-8 of user + ":" + password).
  static std::string GetAuth(const std::string& userName, const std::string& password);
  static void AddDpeth(Engine::Net::HttpRequest& request);

  // Blocking; failures (FtpError) reach the caller.
  static std::vector<std::string> GetFtpListDirectory(std::string url, bool isFullPath = true);
  // The size query blocks and lets its failure reach the caller; the transfer runs on a worker and
  // reports on the main loop.
  static void DownloadFtpFile(const std::string& ftpPath, const std::filesystem::path& localPath,
                              FtpProgress callback = {});

  static void test();

  // The name of an HTTP status code ("Locked" for 423); the decimal digits for a code without one.
  static std::string StatusName(long code);

  // The exchanges' time limit (30 s); tests shorten it.
  static void SetRequestTimeout(std::chrono::milliseconds timeout);
  static std::chrono::milliseconds RequestTimeout();
};

}  // namespace Lumeko::Modules::WebDav
