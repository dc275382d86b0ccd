// Why an exchange ended without a usable response.
#pragma once

#include <string_view>

namespace Engine::Net {

enum class NetError {
  None,            // the server answered (any status)
  InvalidUrl,      // not an absolute http or https URL (other schemes are refused, redirects included)
  InvalidRequest,  // a header name that is not an HTTP token, or a value holding CR, LF or NUL
  Cancelled,       // the cancel signal fired
  TimedOut,        // the request's time limit passed
  ConnectFailed,   // name resolution or connection failed
  TlsFailed,       // the handshake failed or the certificate chain or host name did not validate
  Transport,       // any other failure while sending or reading
};

constexpr std::string_view NetErrorName(NetError e) {
  switch (e) {
    case NetError::None: return "None";
    case NetError::InvalidUrl: return "InvalidUrl";
    case NetError::InvalidRequest: return "InvalidRequest";
    case NetError::Cancelled: return "Cancelled";
    case NetError::TimedOut: return "TimedOut";
    case NetError::ConnectFailed: return "ConnectFailed";
    case NetError::TlsFailed: return "TlsFailed";
    case NetError::Transport: return "Transport";
  }
  return "Unknown";
}

}  // namespace Engine::Net
