// The automation agent's request server: JSON-RPC 2.0 over TCP, each message framed as a 4-byte
// little-endian length followed by that many bytes of UTF-8 JSON.
//
// Invariants:
//  - It listens only on the address it is given (loopback by default): nothing binds to every interface.
//  - A frame announcing more than MaxFrameBytes closes its connection unread; so does a client that
//    goes quiet mid-frame for ReadIdleTimeout.
//  - Requests run and are answered on the main loop, one frame of a connection at a time: the next frame
//    is read only once the previous one's reply is written, so a client cannot queue unbounded work.
//  - Errors: -32700 for text that is no JSON, -32600 for JSON that is no request, -32601 for an unknown
//    method; a notification (no "id") is never answered. Batches (arrays) are answered as one array.
//  - Stop (and the destructor) closes the port and every connection and joins the I/O thread; a reply
//    still being made on the main loop then goes nowhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace Engine::Automation {

class AutomationServer {
 public:
  // Runs on the main loop with the request's params (null when absent); returns the result.
  using Method = std::function<nlohmann::json(const nlohmann::json& params)>;

  static constexpr std::size_t MaxFrameBytes = 1024 * 1024;
  static constexpr std::size_t MaxConnections = 8;

  // Binds and listens on address:port (port 0: any free port) and starts the I/O thread. Throws
  // std::system_error when the address cannot be bound, std::invalid_argument for an address that is
  // no numeric IPv4 or IPv6 address.
  AutomationServer(const std::string& address, std::uint16_t port, std::map<std::string, Method> methods);
  ~AutomationServer();
  AutomationServer(const AutomationServer&) = delete;
  AutomationServer& operator=(const AutomationServer&) = delete;

  std::uint16_t Port() const;
  void Stop();

  // The reply text for one frame's payload, made on the calling (main) thread; empty when nothing is
  // to be answered. Public for tests of the protocol without a socket.
  static std::string Handle(const std::string& payload, const std::map<std::string, Method>& methods);

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace Engine::Automation
