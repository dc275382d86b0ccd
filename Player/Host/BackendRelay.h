// The desktop host's relay of back-end requests ("base/getRequest", "base/postRequest"): it accepts the
// request at once, runs it over HTTP, and answers later with the SERVER_DATA_EXCHANGE_CALLBACK call-in
// {"<callback_key>": <reply envelope>}, as the phone's host does.
//
// The server's body is the envelope when it is a JSON object; an HTTP failure becomes
// {"resultCode":<status>,"resultMessage":...}, no answer or another body resultCode -1. Only http and
// https URLs are relayed.
#pragma once

#include <memory>
#include <string>

#include "Platform/Net/HttpClient.h"
#include "Player/Host/DesktopHost.h"

namespace Player::Host {

class BackendRelay {
 public:
  // Installs both routes on `host`; the relay must outlive the host's use of them.
  static std::shared_ptr<BackendRelay> Install(DesktopHost& host);

  // The reply envelope for a finished exchange (exposed for tests).
  static std::string EnvelopeOf(int status, const std::string& body, const std::string& error);

 private:
  std::string Relay(DesktopHost& host, const std::string& query, bool post);
  Engine::Net::HttpClient client_;
};

}  // namespace Player::Host
