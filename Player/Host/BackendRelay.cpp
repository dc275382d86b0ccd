// Relay of back-end requests over the HTTP client.
#include "Player/Host/BackendRelay.h"

#include <exception>

#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostJson.h"
#include "Platform/Net/HttpRequest.h"
#include "Platform/Net/Uri.h"

namespace Player::Host {

namespace Json = Lumeko::Modules::Native::HostJson;

namespace {

// A JSON object given as text (how the request layer sends headers and form fields); empty when absent.
Json::Members ObjectText(const Json::Data& member) {
  auto text = Json::AsText(member);
  if (!text || text->empty()) return {};
  try {
    return Json::MembersOf(Json::Parse(*text));
  } catch (const std::exception&) {
    // Malformed text counts as no headers or no fields, so the request still goes out without
    // them.
    return {};
  }
}

}  // namespace

std::shared_ptr<BackendRelay> BackendRelay::Install(DesktopHost& host) {
  auto relay = std::make_shared<BackendRelay>();
  // The routes hold the relay weakly, so the host's route table does not keep it alive; once the
  // last owner lets go, they answer "relay stopped".
  std::weak_ptr<BackendRelay> weak = relay;
  for (bool post : {false, true}) {
    host.AddRoute(post ? "base/postRequest" : "base/getRequest", [weak, &host, post](const std::string& query) {
      auto self = weak.lock();
      return self ? self->Relay(host, query, post) : DesktopHost::Failure("relay stopped");
    });
  }
  return relay;
}

// A transport error wins over the status, and the status over the body: a 404 with any body gives
// resultCode 404 and the message "HTTP 404".
std::string BackendRelay::EnvelopeOf(int status, const std::string& body, const std::string& error) {
  auto failure = [](int code, const std::string& message) {
    return Json::Write(Json::Object({{"resultCode", Json::Int(code)}, {"resultMessage", Json::String(message)}}));
  };
  if (!error.empty()) return failure(-1, error);
  if (status < 200 || status >= 300) return failure(status, "HTTP " + std::to_string(status));
  try {
    auto parsed = Json::Parse(body);
    // The body is parsed and written again, so what goes out is known to be one JSON object; an
    // array or a bare number falls through to resultCode -1.
    if (Json::IsObject(parsed)) return Json::Write(parsed);
  } catch (const std::exception&) {
  }
  return failure(-1, "the server's reply is not a JSON object");
}

std::string BackendRelay::Relay(DesktopHost& host, const std::string& query, bool post) {
  Json::Data args;
  try {
    args = Json::Parse(query);
  } catch (const std::exception&) {
    return DesktopHost::Failure("arguments are not JSON");
  }
  std::string url = Json::AsText(Json::Member(args, "url")).value_or("");
  std::string key = Json::AsText(Json::Member(args, "callback_key")).value_or("");
  // Checked before anything is sent, because without a key the later reply could not be matched to
  // its request.
  if (key.empty() || !Engine::Net::Uri::IsHttpUrl(url)) return DesktopHost::Failure("bad relay request");

  Engine::Net::HttpRequest request(post ? Engine::Net::HttpMethod::Post : Engine::Net::HttpMethod::Get, url);
  try {
    for (auto& [name, value] : ObjectText(Json::Member(args, "headers")))
      request.AddHeader(name, Json::AsText(value).value_or(""));
  } catch (const std::exception& e) {
    return DesktopHost::Failure(e.what());  // a header the HTTP layer refuses
  }
  if (post) {
    std::string form;
    // Fields a=1 and b=2 become "a=1&b=2"; names and values are escaped separately, so an "&" or
    // "=" inside them cannot split a field.
    for (auto& [name, value] : ObjectText(Json::Member(args, "post_params"))) {
      if (!form.empty()) form += '&';
      form += Engine::Net::Uri::EscapeDataString(name) + "=" +
              Engine::Net::Uri::EscapeDataString(Json::AsText(value).value_or(""));
    }
    request.SetFormBody(form);
  }
  request.timeout = std::chrono::seconds(30);
  // The reply arrives as a later call-in, never inside this call.
  client_.Send(request, [&host, key](Engine::Net::HttpResponse r) {
    std::string envelope = EnvelopeOf(static_cast<int>(r.status), r.body, r.errorText);
    // The envelope is already JSON and goes in unquoted, while the key is written as a JSON
    // string.
    host.SendCallIn("SERVER_DATA_EXCHANGE_CALLBACK", "{" + Json::Write(Json::String(key)) + ":" + envelope + "}");
  });
  return DesktopHost::Success("");
}

}  // namespace Player::Host
