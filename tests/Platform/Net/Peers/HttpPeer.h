// Test peer: the loopback python3 HTTP server of http_peer.py, started on a free port and stopped on
// destruction (echo, status codes, slow, cut and stalled replies, redirects).
#pragma once

#include <sys/types.h>

#include <string>

#include "tests/Support/ScriptPeer/ScriptPeer.h"

namespace Lumeko::Tests {

class HttpPeer {
 public:
  HttpPeer();  // throws std::runtime_error when the peer does not start

  int Port() const { return peer_.Port(); }
  // "http://127.0.0.1:<port>" + path
  std::string Url(const std::string& path) const;

  // A loopback port free a moment ago, for a server the test starts there.
  static int FreePort();

 private:
  ScriptPeer peer_;
};

// A loopback port bound but never listened on: connections to it are refused, and while this lives no
// other test's server can take it (tests run in parallel).
class RefusingPort {
 public:
  RefusingPort();  // throws std::runtime_error when no port can be bound
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  int Port() const { return port_; }
  // "http://127.0.0.1:<port>" + path
  std::string Url(const std::string& path = "/") const;

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace Lumeko::Tests
