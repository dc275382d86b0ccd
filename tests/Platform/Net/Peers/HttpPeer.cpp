/*
 * Hands tests loopback addresses: a running peer's URLs come from the ScriptPeer it owns, while
 * free and refusing ports both start from one helper that binds a socket. The free-port path
 * closes that socket at once; the refusing one keeps it until destruction.
 */
#include "tests/Platform/Net/Peers/HttpPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace Lumeko::Tests {

HttpPeer::HttpPeer() : peer_("tests/Platform/Net/Peers/http_peer.py") {}

std::string HttpPeer::Url(const std::string& path) const {
  return peer_.Url(path);
}

namespace {
// Binds a loopback socket to a free port; the caller owns the descriptor.
int BindLoopback(int& port) {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  // a.sin_port is still zero here, so bind lets the kernel choose a port and getsockname must read
  // the choice back.
  if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    if (s >= 0) close(s);
    throw std::runtime_error("cannot bind a loopback port");
  }
  port = ntohs(a.sin_port);
  return s;
}
}  // namespace

int HttpPeer::FreePort() {
  int port = 0;
  close(BindLoopback(port));
  return port;
}

RefusingPort::RefusingPort() : fd_(BindLoopback(port_)) {}
RefusingPort::~RefusingPort() { close(fd_); }
std::string RefusingPort::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace Lumeko::Tests
