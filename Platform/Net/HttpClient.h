// The HTTP client: every buffered exchange of one client shares one libcurl multi handle on one service
// thread, so connections are reused and no thread is made per request.
//
// Invariants:
//  - Only http and https are spoken, redirects included; other URLs fail with InvalidUrl before any I/O.
//  - Certificates are checked against the system's trust store, chain and host name; there is no switch
//    to turn that off.
//  - Each completion runs exactly once, on the service thread. Keep it short: it delays every other
//    exchange of the client. An exception it throws is logged and dropped.
//  - Destroying the client cancels what is still running (completions see Cancelled) and joins the thread.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "Platform/Net/CancelSignal.h"
#include "Platform/Net/HttpRequest.h"
#include "Platform/Net/HttpResponse.h"
#include "Platform/Net/HttpStream.h"

namespace Engine::Net {

class HttpClient {
 public:
  using Completion = std::function<void(HttpResponse)>;

  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Queues the exchange; `done` later receives the response with the whole body buffered.
  void Send(HttpRequest request, Completion done, CancelSignal cancel = {});
  // The same exchange, blocking the calling thread (never call it from a completion).
  HttpResponse SendAndWait(HttpRequest request, CancelSignal cancel = {});

  // A streamed exchange on the calling thread, returned once the final response's headers arrived
  // (or the exchange failed); see HttpStream.
  static HttpStream OpenStream(HttpRequest request, CancelSignal cancel = {});

  // The process-wide client of the engine's web requests.
  static HttpClient& Shared();

 private:
  struct Impl;
  std::once_flag started_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Engine::Net
