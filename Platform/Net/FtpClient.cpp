/*
 * Lists, sizes and downloads FTP files through blocking libcurl calls, each on a fresh easy handle
 * that lives for one call. The FtpExchange constructor applies the shared options, the caller adds
 * its own with Set, and Perform then runs the exchange and turns a failure into an exception.
 * Received bytes pass from OnWrite to sink, which appends to body unless Download has replaced it
 * with a file writer.
 */
#include "Platform/Net/FtpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

#include "Platform/Files/FileError.h"
#include "Platform/Files/FileReplacer.h"
#include "Platform/Net/CurlLibrary.h"
#include "Platform/Net/CurlTransfer.h"
#include "Platform/Net/Uri.h"

namespace Engine::Net {
namespace {

// One blocking FTP exchange on an easy handle of its own.
class FtpExchange {
 public:
  FtpExchange(const std::string& url, const FtpCredential& credential, std::chrono::milliseconds timeout) {
    // The default member initializers run before this body, so api_ is already set when it is
    // tested.
    if (!api_) throw FtpError(NetError::Transport, 0, std::string("FTP is unavailable: ") + Detail::CurlLibrary::LoadError());
    if (!Uri::IsFtpUrl(url))
      throw FtpError(NetError::InvalidUrl, 0, "invalid or unsupported URL (only ftp and ftps addresses are allowed): " + url);
    easy_ = api_->easy_init();
    if (!easy_) throw FtpError(NetError::Transport, 0, "could not create a transfer");
    Set(CURLOPT_URL, url.c_str());
    Set(CURLOPT_PROTOCOLS_STR, "ftp,ftps");
    Set(CURLOPT_SSL_VERIFYPEER, 1L);
    Set(CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for its timeouts, which would be unsafe in a process with
    // several threads.
    Set(CURLOPT_NOSIGNAL, 1L);
    // The "*" matches every host, so proxy settings from the environment are not used either.
    Set(CURLOPT_NOPROXY, "*");
    Set(CURLOPT_ERRORBUFFER, errorBuffer_);
    if (!credential.userName.empty()) {
      Set(CURLOPT_USERNAME, credential.userName.c_str());
      Set(CURLOPT_PASSWORD, credential.password.c_str());
    }
    if (timeout.count() > 0) Set(CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    Set(CURLOPT_WRITEFUNCTION, &FtpExchange::OnWrite);
    Set(CURLOPT_WRITEDATA, this);
  }
  ~FtpExchange() {
    if (easy_) api_->easy_cleanup(easy_);
  }
  // libcurl holds pointers to errorBuffer_ and to this object, and the default sink captures this,
  // so a copy would still refer to the original.
  FtpExchange(const FtpExchange&) = delete;
  FtpExchange& operator=(const FtpExchange&) = delete;

  // libcurl reads the value as the type the option expects, so numbers must be passed as long: 1L,
  // not 1.
  template <class V>
  void Set(CURLoption option, V value) {
    api_->easy_setopt(easy_, option, value);
  }

  // Runs the exchange; throws FtpError unless libcurl reports success. A sink failure is rethrown as is.
  void Perform() {
    CURLcode code = api_->easy_perform(easy_);
    // Checked before the code, because the zero returned by OnWrite also makes libcurl report a
    // write error, which would hide the real cause.
    if (sinkError_) std::rethrow_exception(sinkError_);
    if (code == CURLE_OK) return;
    long reply = 0;
    api_->easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &reply);
    // The error buffer holds the detailed text; it can stay empty, and then the generic text for
    // the code is used.
    std::string text = errorBuffer_[0] ? std::string(errorBuffer_) : std::string(api_->easy_strerror(code));
    NetError kind = Detail::MapCurlCode(code);
    // These three refusals count as Transport whatever MapCurlCode returns; the reply code carries
    // the server's reason.
    if (code == CURLE_LOGIN_DENIED || code == CURLE_REMOTE_ACCESS_DENIED || code == CURLE_REMOTE_FILE_NOT_FOUND)
      kind = NetError::Transport;
    // A reply of 550 gives "FTP 550: " and the text; with reply 0 the text stands alone.
    throw FtpError(kind, reply, reply ? "FTP " + std::to_string(reply) + ": " + text : text);
  }

  std::int64_t ContentLength() const {
    curl_off_t length = -1;
    if (api_->easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) return -1;
    return length;
  }

  // Body bytes go here; the default collects them.
  std::function<void(const char*, std::size_t)> sink = [this](const char* data, std::size_t n) { body.append(data, n); };
  std::string body;

 private:
  // An exception must not unwind through libcurl's C frames, so it is stored here and rethrown by
  // Perform.
  static std::size_t OnWrite(char* data, std::size_t size, std::size_t count, void* self) {
    auto* x = static_cast<FtpExchange*>(self);
    try {
      x->sink(data, size * count);
    } catch (...) {
      x->sinkError_ = std::current_exception();
      return 0;  // aborts the transfer
    }
    return size * count;
  }

  const Detail::CurlLibrary* api_ = Detail::CurlLibrary::Get();
  CURL* easy_ = nullptr;
  char errorBuffer_[CURL_ERROR_SIZE] = {};
  std::exception_ptr sinkError_;
};

}  // namespace

std::vector<std::string> FtpClient::ListDirectory(const std::string& folderUrl, const FtpCredential& credential,
                                                  std::chrono::milliseconds timeout) {
  FtpExchange x(folderUrl, credential, timeout);
  // libcurl lists in ASCII mode; the names are the same as under TYPE I.
  x.Set(CURLOPT_DIRLISTONLY, 1L);
  x.Perform();
  std::vector<std::string> names;
  std::size_t start = 0;
  // For "a.txt\r\nb\r\n" the first newline is at 6, so "a.txt\r" is cut out and loses its CR;
  // start becomes 7, yields "b", then reaches 10, the size, and the loop ends.
  while (start < x.body.size()) {
    std::size_t end = x.body.find('\n', start);
    // A last line without a newline runs to the end of the body; start then passes the size and
    // stops the loop.
    if (end == std::string::npos) end = x.body.size();
    std::string line = x.body.substr(start, end - start);
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) names.push_back(std::move(line));
    start = end + 1;
  }
  return names;
}

std::int64_t FtpClient::GetFileSize(const std::string& fileUrl, const FtpCredential& credential,
                                    std::chrono::milliseconds timeout) {
  FtpExchange x(fileUrl, credential, timeout);
  x.Set(CURLOPT_NOBODY, 1L);  // SIZE (and MDTM), no transfer
  x.Set(CURLOPT_FILETIME, 0L);
  x.Perform();
  std::int64_t size = x.ContentLength();
  // Zero is a valid size, that of an empty file; only a negative value means that none was
  // reported.
  if (size < 0) throw FtpError(NetError::Transport, 0, "the server did not report the size of " + fileUrl);
  return size;
}

void FtpClient::Download(const std::string& fileUrl, const std::filesystem::path& localPath,
                         const FtpCredential& credential, std::int64_t expectedSize,
                         const std::function<void(std::int64_t)>& onProgress,
                         std::chrono::milliseconds idleTimeout) {
  // Zero sets no limit on the whole exchange, so a long download is not cut off while bytes keep
  // coming.
  FtpExchange x(fileUrl, credential, std::chrono::milliseconds(0));
  if (idleTimeout.count() > 0) {
    x.Set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    // The option counts whole seconds: 30000 ms gives 30, while 500 ms would give 0, which turns
    // the check off, so it is raised to 1.
    x.Set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::max<std::int64_t>(1, idleTimeout.count() / 1000)));
    x.Set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(idleTimeout.count()));
  }
  Files::FileReplacer out(localPath);
  std::int64_t received = 0;
  // The captured locals outlive each call, since sink runs only inside Perform. An exception from
  // out.Write or onProgress stops the transfer and comes back out of Perform.
  x.sink = [&](const char* data, std::size_t n) {
    out.Write(data, n);
    received += static_cast<std::int64_t>(n);
    if (onProgress) onProgress(received);
  };
  x.Perform();
  // This must come before Commit: with 1000 bytes expected and 900 received, the throw leaves the
  // target as it was. A negative expectedSize skips the check, while 0 demands an empty file.
  if (expectedSize >= 0 && received != expectedSize)
    throw FtpError(NetError::Transport, 0,
                   "incomplete transfer of " + fileUrl + ": " + std::to_string(received) + " of " +
                       std::to_string(expectedSize) + " bytes");
  out.Commit();
}

}  // namespace Engine::Net
