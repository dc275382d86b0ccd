// Relayed back-end requests for the fake host: "base/getRequest" is accepted at once and run over HTTP
// by `client`; the reply comes back later as SERVER_DATA_EXCHANGE_CALLBACK with the body as the envelope's
// data (status 1) or the HTTP status as a failure, as the phone's host relays.
#pragma once

#include <optional>
#include <string>

#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostJson.h"
#include "Platform/Net/HttpClient.h"
#include "tests/Support/FakeHost/FakeHost.h"

namespace Engine::Android::Testing {

inline void RelayGetsOverHttp(FakeHost& host, Engine::Net::HttpClient& client) {
  namespace J = Lumeko::Modules::Native::HostJson;
  host.OnRoute("base/getRequest", [&client](const FakeHost::Request& req) -> std::optional<std::string> {
    auto msg = J::Parse(req.query);
    std::string url = J::AsText(J::Member(msg, "url")).value_or("");
    std::string key = J::AsText(J::Member(msg, "callback_key")).value_or("");
    client.Send(Engine::Net::HttpRequest(Engine::Net::HttpMethod::Get, url), [key](Engine::Net::HttpResponse r) {
      auto env = r.status == 200 ? J::Object({{"status", J::Int(1)}, {"message", J::String("")}, {"data", J::Parse(r.body)}})
                                 : J::Object({{"status", J::Int(r.status)}, {"message", J::String("http error")}});
      FakeHost::SendCallIn("SERVER_DATA_EXCHANGE_CALLBACK", J::Write(J::Object({{key, env}})));
    });
    return R"({"status":1,"message":"","data":""})";
  });
}

}  // namespace Engine::Android::Testing
