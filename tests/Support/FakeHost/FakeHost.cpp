// The scriptable fake host.
#include "tests/Support/FakeHost/FakeHost.h"

#include <cstdio>

#include "Platform/Android/CallIns.h"
#include "Platform/Android/HostBridge.h"

namespace Engine::Android::Testing {

// Acts as the Android host behind HostBridge: a static call is recorded first, then answered by a
// scripted handler, the protocol route table or a null value of the requested kind. Tests install
// a host, script its routes and methods, run the code and read back copies of the records. One
// mutex guards classes, scripts and records, but handlers are copied out and run after it is
// released. The test shares ownership with HostBridge, so records stay readable after Uninstall.
std::shared_ptr<FakeHost> FakeHost::Install() {
  auto host = std::make_shared<FakeHost>();
  // Written without the lock, which holds only because no other thread can reach the host before
  // SetHost.
  host->classes_ = {kPlatformSystem, kEngineMessageManager, kGamePersistHelper};
  HostBridge::SetHost(host);
  return host;
}

void FakeHost::Uninstall() { HostBridge::SetHost(nullptr); }

void FakeHost::AddClass(const std::string& fullName) {
  std::lock_guard lock(mutex_);
  classes_.insert(fullName);
}

// Affects only what HasClass answers; CallStatic does not look at the class set, so calls to a
// removed class are still recorded and answered.
void FakeHost::RemoveClass(const std::string& fullName) {
  std::lock_guard lock(mutex_);
  classes_.erase(fullName);
}

void FakeHost::Reply(const std::string& route, std::optional<std::string> replyText) {
  // The handler returns a fresh copy each time, so the reply serves any number of requests.
  OnRoute(route, [replyText = std::move(replyText)](const Request&) { return replyText; });
}

void FakeHost::ReplyData(const std::string& route, const std::string& data, int status) {
  // Data is always sent as a string, even when it holds JSON itself: {"x":1} goes out as
  // "{\"x\":1}".
  Reply(route, "{\"status\":" + std::to_string(status) + ",\"message\":\"\",\"data\":" + Quote(data) + "}");
}

void FakeHost::OnRoute(const std::string& route, RouteHandler handler) {
  std::lock_guard lock(mutex_);
  // A later script for the same route replaces the earlier one.
  routes_[route] = std::move(handler);
}

void FakeHost::SetResult(const std::string& className, const std::string& method, HostValue value) {
  OnMethod(className, method, [value = std::move(value)](const std::vector<HostValue>&) { return value; });
}

// A handler set here for openProtocol or sendMessage takes over from the route table, and those
// calls then appear in Calls() but not in Requests().
void FakeHost::OnMethod(const std::string& className, const std::string& method, MethodHandler handler) {
  std::lock_guard lock(mutex_);
  methods_[{className, method}] = std::move(handler);
}

void FakeHost::Throw(const std::string& className, const std::string& method, const std::string& message) {
  // The return type must be spelled out: a body that only throws would be deduced as void, which
  // does not fit MethodHandler.
  OnMethod(className, method, [message](const std::vector<HostValue>&) -> HostValue {
    throw HostCallException(message);
  });
}

void FakeHost::SetMetaData(std::optional<std::map<std::string, HostValue>> entries) {
  std::lock_guard lock(mutex_);
  metaData_ = std::move(entries);
}

std::vector<FakeHost::Call> FakeHost::Calls() const {
  std::lock_guard lock(mutex_);
  // A snapshot: calls made later do not show up in it, so ask again after further steps.
  return calls_;
}

std::vector<FakeHost::Call> FakeHost::CallsTo(const std::string& method) const {
  std::lock_guard lock(mutex_);
  std::vector<Call> out;
  for (const auto& c : calls_) {
    // Matches the method name alone, so same-named methods of different classes are mixed.
    if (c.method == method) out.push_back(c);
  }
  return out;
}

std::vector<FakeHost::Request> FakeHost::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<FakeHost::Request> FakeHost::RequestsTo(const std::string& route) const {
  std::lock_guard lock(mutex_);
  std::vector<Request> out;
  for (const auto& r : requests_) {
    if (r.route == route) out.push_back(r);
  }
  return out;
}

// Forgets only what was recorded; scripted replies and classes stay.
void FakeHost::ClearRecords() {
  std::lock_guard lock(mutex_);
  calls_.clear();
  requests_.clear();
}

void FakeHost::SendCallIn(const std::string& method, std::optional<std::string> text, const std::string& objectName) {
  CallIns::Send(objectName, method, std::move(text));
}

std::string FakeHost::Quote(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

FakeHost::Request FakeHost::ParseUrl(const std::string& channel, const std::string& url) {
  Request r{channel, url, url, "", false};
  const std::string prefix = "lumeko://";
  std::string rest = url.rfind(prefix, 0) == 0 ? url.substr(prefix.size()) : url;
  auto q = rest.find('?');
  if (q == std::string::npos) {
    r.route = rest;
  } else {
    r.route = rest.substr(0, q);
    r.query = rest.substr(q + 1);
    r.hasQuery = true;
  }
  return r;
}

std::optional<std::string> FakeHost::AnswerRequest(const std::string& channel, const std::string& url) {
  Request r = ParseUrl(channel, url);
  RouteHandler handler;
  {
    std::lock_guard lock(mutex_);
    // Recorded before the route is looked up, so requests without a reply are listed too.
    requests_.push_back(r);
    auto it = routes_.find(r.route);
    if (it != routes_.end()) handler = it->second;
  }
  // Outside the lock: a handler may script the host further.
  return handler ? handler(r) : std::nullopt;
}

bool FakeHost::HasClass(const std::string& className) {
  std::lock_guard lock(mutex_);
  return classes_.count(className) != 0;
}

HostValue FakeHost::CallStatic(const std::string& className, const std::string& method,
                               const std::vector<HostValue>& args, ResultKind result) {
  MethodHandler handler;
  {
    std::lock_guard lock(mutex_);
    // Recorded ahead of any answer, so protocol requests and calls whose handler throws are
    // included.
    calls_.push_back({className, method, args});
    auto it = methods_.find({className, method});
    if (it != methods_.end()) handler = it->second;
  }
  auto text = [&](std::size_t i) {
    // A missing or non-text argument reads as empty text instead of throwing.
    return i < args.size() && std::holds_alternative<std::string>(args[i]) ? std::get<std::string>(args[i])
                                                                         : std::string();
  };
  if (!handler && className == kPlatformSystem && method == "openProtocol") {
    auto reply = AnswerRequest("openProtocol", text(0));
    return reply ? HostValue(*reply) : HostValue();
  }
  if (!handler && className == kEngineMessageManager && method == "sendMessage" && text(0) == "openProtocol") {
    // On this channel the first argument is the key and the URL comes second.
    auto reply = AnswerRequest("sendMessage", text(1));
    return reply ? HostValue(*reply) : HostValue();
  }
  if (handler) return handler(args);
  // Unscripted methods answer in the kind the caller asked for.
  switch (result) {
    case ResultKind::Bool: return false;
    case ResultKind::Int: return 0;
    case ResultKind::Float: return 0.0f;
    case ResultKind::Double: return 0.0;
    case ResultKind::Void:
    case ResultKind::String:
    case ResultKind::Object: return std::monostate{};
  }
  return std::monostate{};
}

std::optional<std::map<std::string, HostValue>> FakeHost::ManifestMetaData() {
  std::lock_guard lock(mutex_);
  return metaData_;
}

}  // namespace Engine::Android::Testing
