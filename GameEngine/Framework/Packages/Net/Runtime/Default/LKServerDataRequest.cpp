/*
 * Relays back-end requests through the host and pairs each reply with its request by key.
 * SendRequest creates the key and deadline, invokes the host, and puts an accepted request into a
 * static table that keeps it alive. It leaves that table through HandleMessageCallback, the
 * timer's Expire, Abort or a clean-up call. The reply and expiry paths remove the entry and set
 * _isDone before calling back, which is what stops a second callback. The table has no lock, so
 * all of this must stay on one thread.
 */
#include "GameEngine/Framework/Packages/Net/Runtime/Default/LKServerDataRequest.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <random>

#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostJson.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/OpenProtocol.h"
#include "Platform/Async/Awaiters.h"
#include "Platform/Async/Task.h"

namespace Lumeko::Net::Default {

namespace {

namespace Json = Modules::Native::HostJson;

// Looks at names only, so a member counts as present whatever its value is. The reply handler
// relies on this to tell a missing "data" from an empty one.
bool HasMember(const Json::Data& object, const std::string& name) {
  for (const auto& [key, value] : Json::MembersOf(object))
    if (key == name) return true;
  return false;
}

std::optional<std::string> MemberText(const Json::Data& object, const std::string& name) {
  return Json::AsText(Json::Member(object, name));
}

// Every value is written as a JSON string, so n=1 becomes {"n":"1"}, not a number.
std::string WriteMap(const StringMap& map) {
  Json::Members members;
  for (const auto& [key, value] : map) members.emplace_back(key, Json::String(value));
  return Json::Write(Json::Object(std::move(members)));
}

// A code member as a decimal 32-bit integer; nullopt (code 400) when it does not parse.
std::optional<int> ParseCode(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string_view s = *text;
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  // std::from_chars accepts a leading minus but no plus, so the plus is dropped first: " +7 "
  // gives 7.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int value = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The whole text has to be consumed: "12a" and "1.0" stop early, an out-of-range number sets ec,
  // and blank text is empty by now. Each of them yields nullopt.
  if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return value;
}

// The deadline timer of one request: resumes at its deadline on the main loop, then expires the
// request if it is still pending.
Engine::Async::Task<> ExpireAt(std::weak_ptr<LKServerDataRequest> request, std::chrono::milliseconds delay,
                               std::function<void(LKServerDataRequest&)> expire) {
  // The parameters are taken by value because the coroutine outlives the call that started it;
  // references could dangle after this suspension.
  co_await Engine::Async::Delay(delay);
  // The weak pointer keeps the timer from prolonging a finished request's life, and the locked one
  // holds the request until expire returns.
  if (auto r = request.lock()) expire(*r);
}

// NaN is replaced by 10 s first, since clamp would let it through and converting it to an integer
// is undefined. Negative values become 0, and infinity becomes the upper bound of 365 days.
std::chrono::milliseconds TimeOutDuration(float seconds) {
  if (std::isnan(seconds)) seconds = 10.0f;
  double ms = std::clamp(static_cast<double>(seconds) * 1000.0, 0.0, 24.0 * 3600.0 * 1000.0 * 365.0);
  return std::chrono::milliseconds(static_cast<std::int64_t>(ms));
}

}  // namespace

// One table for all requests, created on first use. Its shared pointers own the pending requests,
// so a caller may drop the pointer it got from Get or Post.
std::vector<std::shared_ptr<LKServerDataRequest>>& LKServerDataRequest::_requestingList() {
  static std::vector<std::shared_ptr<LKServerDataRequest>> list;
  return list;
}

Log::ILog& LKServerDataRequest::_logger() {
  static auto log = Log::LogManager::GetTypeLogger("Lumeko.Net.Default.LKServerDataRequest");
  return *log;
}

std::string LKServerDataRequest::NewGuid() {
  thread_local std::mt19937_64 rng{std::random_device{}()};
  std::uint64_t hi = rng(), lo = rng();
  // Sets nibble 3 of hi to 4, which is the first digit of the third group.
  hi = (hi & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;  // version 4
  // Forces the top two bits of lo to 10, so the fourth group starts with 8, 9, a or b.
  lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // RFC 4122 variant
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  // Writes count hex digits from nibble fromNibble downwards, 15 being the highest: put(hi, 7, 4)
  // emits nibbles 7, 6, 5 and 4. The five calls together cover all 32 nibbles once.
  auto put = [&](std::uint64_t v, int fromNibble, int count) {
    for (int i = 0; i < count; ++i) out.push_back(hex[(v >> (4 * (fromNibble - i))) & 15]);
  };
  put(hi, 15, 8);
  out += '-';
  put(hi, 7, 4);
  out += '-';
  put(hi, 3, 4);
  out += '-';
  put(lo, 15, 4);
  out += '-';
  put(lo, 11, 12);
  return out;
}

// Leaves one slash at the joint: "a/" with "/b", and "a" with "b", both give "a/b". Only a single
// leading slash is taken from the right part.
std::string LKServerDataRequest::CombineUrl(const std::string& a, const std::string& b) {
  std::string left = a.ends_with('/') ? a : a + "/";
  std::string_view right = b;
  if (right.starts_with('/')) right.remove_prefix(1);
  return left + std::string(right);
}

std::string LKServerDataRequest::GetPhpServerBaseUrl(bool beta) {
  // Read on each call; the null check matters because a std::string cannot be built from a null
  // pointer.
  const char* v = std::getenv(beta ? "LUMEKO_PHP_SERVER_BETA_URL" : "LUMEKO_PHP_SERVER_URL");
  return v ? v : "";
}

// The request must be owned by a shared_ptr before SendRequest, which calls shared_from_this. If
// the host refuses, onFail runs before the caller has the returned pointer.
std::shared_ptr<LKServerDataRequest> LKServerDataRequest::Get(const std::string& baseUrl, const std::string& apiUrl,
                                                              SuccessCallback onSuccess, FailCallback onFail,
                                                              const std::optional<StringMap>& header, float timeOut) {
  auto request = std::make_shared<LKServerDataRequest>();
  request->SendRequest(CombineUrl(baseUrl, apiUrl), std::nullopt, header, GET, std::move(onSuccess), std::move(onFail),
                       timeOut);
  return request;
}

std::shared_ptr<LKServerDataRequest> LKServerDataRequest::Post(const std::string& baseUrl, const std::string& apiUrl,
                                                               const std::optional<std::string>& json,
                                                               SuccessCallback onSuccess, FailCallback onFail,
                                                               const std::optional<StringMap>& header, float timeOut) {
  auto request = std::make_shared<LKServerDataRequest>();
  request->SendRequest(CombineUrl(baseUrl, apiUrl), json, header, POST, std::move(onSuccess), std::move(onFail),
                       timeOut);
  return request;
}

std::shared_ptr<LKServerDataRequest> LKServerDataRequest::Post(const std::string& baseUrl, const std::string& apiUrl,
                                                               const StringMap& form, SuccessCallback onSuccess,
                                                               FailCallback onFail,
                                                               const std::optional<StringMap>& header, float timeOut) {
  // The explicit optional selects the JSON text overload.
  return Post(baseUrl, apiUrl, std::optional<std::string>(WriteMap(form)), std::move(onSuccess),
              std::move(onFail), header, timeOut);
}

// Prepares all state before invoking the host, then either fails at once or registers the request
// and starts its timer.
void LKServerDataRequest::SendRequest(const std::string& url, const std::optional<std::string>& body,
                                      const std::optional<StringMap>& header, const char* method,
                                      SuccessCallback onSuccess, FailCallback onFail, float timeOut) {
  _requestKey = NewGuid();
  auto delay = TimeOutDuration(timeOut);
  _timeOut = std::chrono::steady_clock::now() + delay;
  _onSuccess = std::move(onSuccess);
  _onFail = std::move(onFail);
  _url = url;

  std::optional<std::string> headers;
  // An empty header map is treated like a missing one: the host gets null instead of "{}".
  if (header && !header->empty()) headers = WriteMap(*header);
  // Converted to std::string so that the text is compared, not the pointers. A GET sends "{}" even
  // when a body was given.
  std::string params = (std::string(method) == GET || !body) ? "{}" : *body;
  // The parameters and headers travel as JSON text inside string members, not as nested objects.
  // The method names the parameter member: "get_params" or "post_params".
  auto args = Json::Object({
      {"url", Json::String(_url)},
      {"headers", headers ? Json::String(*headers) : nullptr},
      {std::string(method) + "_params", Json::String(params)},
      {"callback_obj", Json::String("NativePluginEventHandler")},
      {"callback_method", Json::String(CALLBACK_NAME)},
      {"callback_key", Json::String(_requestKey)},
  });
  auto [accepted, data] = Modules::Native::OpenProtocol::Invoke(std::string("base/") + method + "Request", args);
  // A refused request enters no table and gets no timer, so it is marked done here.
  if (!accepted) {
    _isDone = true;
    OnFail(999, "引用层访问错误！");
    return;
  }
  _logger().Debug("请求lk服务器：" + _url + "发送内容: " + (body ? *body : std::string()));
  _requestingList().push_back(shared_from_this());
  // Expire is private; the lambda, written inside a member function, may call it on behalf of the
  // free coroutine.
  ExpireAt(weak_from_this(), delay, [](LKServerDataRequest& r) { r.Expire(); }).Forget();
}

// Only logs and notifies. Marking the request done and removing it from the table is the caller's
// job, and must come first.
void LKServerDataRequest::OnFail(int status, const std::string& info) {
  _logger().InfoFormat("status: {0}\ninfo: {1}\nurl: {2}", status, info, _url);
  if (_onFail) _onFail(LKServerRequestFailInfo{status, info});
}

void LKServerDataRequest::OnSuccess(std::shared_ptr<LKJsonObject> data) {
  _logger().Debug("请求成功：" + _url);
  if (_onSuccess) _onSuccess(std::move(data));
}

void LKServerDataRequest::Expire() {
  auto& list = _requestingList();
  auto it = std::find(list.begin(), list.end(), shared_from_this());
  // A reply, an abort or a clean-up may have ended the request before its timer fired; then there
  // is nothing to report.
  if (it == list.end() || _isDone) return;
  // This drops the table's reference; the pointer locked in ExpireAt keeps the object alive for
  // the lines below.
  list.erase(it);
  _isDone = true;
  OnFail(TIMEOUT_CODE, TIMEOUT_MESSAGE);
}

// The caller must hold its own shared_ptr during the call, because the table's reference goes
// first and members are written afterwards. A timer still running finds no entry and does nothing.
void LKServerDataRequest::Abort() {
  auto& list = _requestingList();
  std::erase(list, shared_from_this());
  _onSuccess = nullptr;
  _onFail = nullptr;
}

// One reply can answer several requests, one per member. Text that does not parse, or is not an
// object, completes none of them, so they stay pending until their timers fire.
void LKServerDataRequest::HandleMessageCallback(const std::string& reply) {
  _logger().Debug(reply);
  Json::Data root;
  try {
    root = Json::Parse(reply);
  } catch (const std::exception& e) {
    _logger().Warn("", e);
    return;
  }
  if (!Json::IsObject(root)) return;
  for (const auto& member : Json::MembersOf(root)) {
    // Plain references, not a structured binding: clang 14 cannot capture one in the lambdas below.
    const std::string& key = member.first;
    const Json::Data& envelope = member.second;
    // The request under this key stays pending, as it has not been taken from the table yet.
    if (!Json::IsObject(envelope)) continue;
    auto& list = _requestingList();
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r->_requestKey == key; });
    if (it == list.end()) {
      _logger().Warn("没有等待中的请求，key: " + key);
      continue;
    }
    // Out of the table before any callback runs: a callback may send or answer other requests.
    auto request = *it;
    list.erase(it);
    request->_isDone = true;

    // With successCode 0: "0" plus data succeeds, "5" fails with status 5, and "abc" or a code
    // with no text form fails with 400. A missing message becomes an empty string.
    auto finish = [&](const char* codeName, const char* messageName, int successCode) {
      std::string message = MemberText(envelope, messageName).value_or("");
      auto code = ParseCode(MemberText(envelope, codeName));
      if (!code) {
        request->OnFail(400, message);
      } else if (*code != successCode) {
        request->OnFail(*code, message);
      } else if (HasMember(envelope, "data")) {
        request->OnSuccess(Json::Member(envelope, "data"));
      } else {
        // The code says success but there is no data, so the fail callback receives the success
        // code itself as its status, 0 or 1.
        request->OnFail(*code, message);
      }
    };
    // Two envelope shapes are known, with different success codes: 0 for resultCode and 1 for
    // status. An envelope with both pairs is read as the first.
    if (HasMember(envelope, "resultCode") && HasMember(envelope, "resultMessage")) {
      finish("resultCode", "resultMessage", 0);
    } else if (HasMember(envelope, "status") && HasMember(envelope, "message")) {
      finish("status", "message", 1);
    } else {
      _logger().DebugFormat("无法解析服务端返回的数据，url:{0}, response: {1}", request->_url, Json::Write(envelope));
      request->OnFail(999, "无法获取状态及信息");
    }
  }
}

void LKServerDataRequest::LoopCheck() {
  auto& list = _requestingList();
  auto now = std::chrono::steady_clock::now();
  // Walks from the back so that an erase shifts only entries already visited. The test comes
  // before the decrement takes effect, so i ends the loop without indexing below 0.
  for (std::size_t i = list.size(); i-- > 0;)
    if (list[i]->_isDone || list[i]->_timeOut < now) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
}

std::size_t LKServerDataRequest::PendingCount() { return _requestingList().size(); }

// Timers already started are harmless afterwards: they hold weak pointers, and Expire returns when
// the request is not in the table.
void LKServerDataRequest::ClearForTests() { _requestingList().clear(); }

}  // namespace Lumeko::Net::Default
