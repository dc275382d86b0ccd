// A streamed exchange: it completes at the final response's headers, then the caller pulls the body in
// chunks on its own thread until the end or until the cancel signal fires.
//
// Invariants:
//  - One thread at a time uses a stream; it may be opened on one thread and read on another.
//  - Read blocks only while no data is buffered; it returns 0 exactly once the exchange is over (end of
//    body, failure or cancel). After that, Error() and BodyComplete() say which.
//  - The stream owns its own transfer (blocking on the caller's thread); destroying it aborts the
//    transfer at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "Platform/Net/HttpHeaders.h"
#include "Platform/Net/NetError.h"

namespace Engine::Net {

class HttpStream {
 public:
  HttpStream();
  HttpStream(HttpStream&&) noexcept;
  HttpStream& operator=(HttpStream&&) noexcept;
  ~HttpStream();

  // True when the final response's headers arrived (any status).
  bool HasHeaders() const;
  long Status() const;
  const HttpHeaders& Headers() const;
  const std::string& EffectiveUrl() const;

  // Copies up to buffer.size() body bytes; 0 means the exchange is over.
  std::size_t Read(std::span<std::uint8_t> buffer);
  // Total body bytes handed out by Read so far.
  std::int64_t BytesRead() const;

  bool Finished() const;
  // The transport saw the body end as the server framed it (Content-Length reached or the chunked
  // terminator; for an unframed body, an orderly close). False while running and after a cut or a cancel.
  bool BodyComplete() const;
  NetError Error() const;
  const std::string& ErrorText() const;

  // Stops the transfer now; later reads return 0 and Error() is Cancelled unless it had already ended.
  void Abort();

  struct Impl;

 private:
  friend class HttpClient;
  explicit HttpStream(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace Engine::Net
