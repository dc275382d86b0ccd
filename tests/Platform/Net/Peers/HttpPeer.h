// Test peer: the loopback python3 HTTP server of http_peer.py, started on a free port and stopped on
// destruction (echo, status codes, slow, cut and stalled replies, redirects).
#pragma once

#include <sys/types.h>

#include <string>

namespace Lumeko::Tests {

class HttpPeer {
 public:
  HttpPeer();  // throws std::runtime_error when the peer does not start
  ~HttpPeer();
  HttpPeer(const HttpPeer&) = delete;
  HttpPeer& operator=(const HttpPeer&) = delete;

  int Port() const { return port_; }
  // "http://127.0.0.1:<port>" + path
  std::string Url(const std::string& path) const;

  // A loopback port with nothing listening on it.
  static int ClosedPort();

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace Lumeko::Tests
