// Internal: one libcurl easy handle set up from an HttpRequest, collecting status, headers and body.
//
// Invariants:
//  - The handle only speaks http/https (redirects too), verifies TLS peers and follows at most 10 redirects
//    (none when the request turns following off: a 3xx block is then the final response).
//  - A PUT, and any method but POST that carries a body, uploads it through the read callback: from the
//    request's bytes or from its body file, opened here and closed with the transfer.
//  - Header fields are those of the final response: each status line starts a fresh block, and
//    HeadersDone() turns true at the end of the first block that is neither 1xx nor a followed redirect
//    (or at the first body byte, whichever comes first).
//  - The body sink appends to `body`; a stream consumes it from `bodyOffset`.
#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "Platform/Net/CancelSignal.h"
#include "Platform/Net/CurlLibrary.h"
#include "Platform/Net/HttpRequest.h"
#include "Platform/Net/HttpResponse.h"

namespace Engine::Net::Detail {

// Checks what libcurl would not: the scheme and the header fields. None when the request may be sent.
NetError ValidateRequest(const HttpRequest& request, std::string& errorText);

class CurlTransfer {
 public:
  CurlTransfer(HttpRequest request, CancelSignal cancel);
  ~CurlTransfer();
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;

  // Set when the request was refused before any I/O; the handle is then not usable.
  NetError setupError = NetError::None;
  std::string setupErrorText;

  CURL* Easy() const { return easy_; }
  // Non-null whenever setupError is None.
  const CurlLibrary* Api() const { return api_; }
  bool HeadersDone() const { return headersDone_; }
  bool Cancelled() const { return cancel_.IsCancelled(); }

  // Fills `response` (status, reason, headers, URL, error) from the handle's end state. The body is left
  // in `body` for the caller to move.
  void Finish(CURLcode code);
  // Marks the exchange as ended by `error` without a libcurl result.
  void FinishWith(NetError error, std::string text);

  HttpResponse response;
  std::string body;
  std::size_t bodyOffset = 0;

 private:
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t OnWrite(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t OnRead(char* data, std::size_t size, std::size_t count, void* self);
  static int OnProgress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t);
  void HeaderLine(std::string_view line);

  const CurlLibrary* api_ = CurlLibrary::Get();
  HttpRequest request_;
  CancelSignal cancel_;
  CURL* easy_ = nullptr;
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, FileCloser> bodyFile_;
  std::size_t uploadOffset_ = 0;
  curl_slist* headerList_ = nullptr;
  char errorBuffer_[CURL_ERROR_SIZE] = {};
  bool headersDone_ = false;
  bool inBlock_ = false;
  long blockStatus_ = 0;
  std::string blockReason_;
  bool blockHasLocation_ = false;
  HttpHeaders blockHeaders_;
};

NetError MapCurlCode(CURLcode code);

}  // namespace Engine::Net::Detail
