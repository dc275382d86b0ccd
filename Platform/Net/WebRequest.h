// The engine's web request: one GET (or HEAD/POST) polled from the main loop, with a buffer download
// handler, a time-out, progress, status, response headers and error text.
//
// Invariants:
//  - SendWebRequest starts the exchange once on the shared HTTP client; the fields read below are safe
//    to poll from any thread while it runs.
//  - isDone turns true once, after the download handler holds the body and every other field is final.
//  - error is empty on success; it holds the transport's text on failure, "HTTP/1.1 <code> <reason>"
//    for a status of 400 or more, and "Request aborted" after Abort.
//  - Destroying the request aborts it; the transfer never touches freed memory.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Net/DownloadHandlerBuffer.h"
#include "Platform/Net/HttpHeaders.h"
#include "Platform/Net/HttpRequest.h"

namespace Engine::Net {

class WebRequest {
 public:
  static std::unique_ptr<WebRequest> Get(std::string url);
  static std::unique_ptr<WebRequest> Head(std::string url);

  explicit WebRequest(HttpRequest request);
  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  // Seconds; 0 means no limit. Read when the request is sent.
  int timeout = 0;
  // Kept for callers that set it; libcurl decides about "Expect: 100-continue" itself.
  bool useExpect100Continue = true;

  void SetRequestHeader(const std::string& name, const std::string& value);  // throws InvalidHeaderError
  std::shared_ptr<DownloadHandlerBuffer> downloadHandler;  // a new buffer handler unless replaced before sending

  void SendWebRequest();
  void Abort();

  bool isDone() const;
  float downloadProgress() const;  // 0 to 1; 0 while the total is unknown, 1 once done
  std::int64_t downloadedBytes() const;
  long responseCode() const;
  std::string error() const;
  std::optional<std::string> GetResponseHeader(const std::string& name) const;
  HttpHeaders GetResponseHeaders() const;
  const std::string& url() const { return request_.url; }

 private:
  struct State;
  HttpRequest request_;
  std::shared_ptr<State> state_;
  bool sent_ = false;
};

}  // namespace Engine::Net
