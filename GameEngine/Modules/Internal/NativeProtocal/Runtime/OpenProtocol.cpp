// The protocol client: URL building, transport, envelope, and the re-read of `data`.
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/OpenProtocol.h"

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonObject.h"
#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostJson.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeAndroid.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/Regex.h"
#include "Platform/Reflection/JsonUtility.h"
#include "Platform/Reflection/Reflect.h"
#include "Platform/Text/Format.h"

namespace Lumeko::Modules::Native {

namespace {

const std::shared_ptr<Log::ILog>& Logger() {
  static auto log = Log::LogManager::GetLogger("openProtocol");
  return log;
}

constexpr const char* kScheme = "lumeko://";

bool IsJsonNumber(const std::string& text) {
  return Regex::IsMatch(R"(^\s*-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?\s*\z)", text);
}

// Step 1-4 and 5, shared by both forms; nullopt URL means the request was not sent.
struct Sent {
  bool ok = false;
  std::string url;
  std::optional<std::string> reply;
};

Sent Send(const std::string& route, const OpenProtocol::Data& args) {
  Sent s;
  if (route.empty()) {
    Logger()->Error("url is empty");
    return s;
  }
  try {
    s.url = OpenProtocol::BuildUrl(route, args);
  } catch (const std::exception& e) {
    Logger()->Error("序列化json失败");
    Logger()->Error(Log::ILog::ExceptionMessage("", e));
    return s;
  }
  s.reply = NativeAndroid::OpenProtocol(s.url);
  s.ok = true;
  return s;
}

// The envelope as an object, or null when the reply holds none.
HostJson::Data Envelope(const std::optional<std::string>& reply) {
  if (!reply || reply->empty()) return nullptr;
  auto env = HostJson::Parse(*reply);
  return HostJson::IsObject(env) ? env : nullptr;
}

// Step 8's mapping: the record's members by the general conversions; a failure reaches the caller.
OpenProtocol::OpenProtocolReturnData Map(const HostJson::Data& env) {
  using Engine::Reflection::TypeOf;
  return env->To(TypeOf<OpenProtocol::OpenProtocolReturnData>()).Get<OpenProtocol::OpenProtocolReturnData>();
}

bool IsBlankOrNull(const std::string& text) {
  std::size_t b = text.find_first_not_of(" \t\r\n"), e = text.find_last_not_of(" \t\r\n");
  return b == std::string::npos || text.compare(b, e - b + 1, "null") == 0;
}

}  // namespace

std::string OpenProtocol::BuildUrl(const std::string& route, const Data& args) {
  std::string url = route.rfind(kScheme, 0) == 0 ? route : kScheme + route;
  if (args) url += "?" + HostJson::Write(args);
  return url;
}

OpenProtocol::Data OpenProtocol::ReadData(const std::string& data) {
  if (data.empty()) return HostJson::String("");
  Data value = HostJson::Parse(data);
  if (!value) return HostJson::String(data);
  if (!HostJson::IsString(value)) {
    // The lenient number reader turns "-", "12abc" and "1.2.3" into a zero: those arrive as the text.
    // A lone integer zero is text too; a float zero stays a number only when `data` spells one.
    std::string text = HostJson::Write(value);
    if (text == "0") return HostJson::String(data);
    if ((text == "0.0" || text == "-0.0") && !IsJsonNumber(data)) return HostJson::String(data);
  }
  return value;
}

std::pair<bool, OpenProtocol::Data> OpenProtocol::Invoke(const std::string& route, const Data& args) {
  Sent s = Send(route, args);
  if (!s.ok) return {false, nullptr};
  Logger()->Debug(s.url);
  Logger()->Debug(s.reply.value_or("null"));
  Data env = Envelope(s.reply);
  if (!env) {
    Logger()->Error(Engine::Text::Format("应用层接口{0}返回有误！", s.url));
    return {false, nullptr};
  }
  OpenProtocolReturnData reply = Map(env);
  if (reply.status != 1) return {false, nullptr};
  return {true, ReadData(reply.data)};
}

std::pair<bool, std::optional<std::string>> OpenProtocol::InvokeProtocol(const std::string& route, const Data& args) {
  Sent s = Send(route, args);
  if (!s.ok) return {false, std::nullopt};
  if (!s.reply || IsBlankOrNull(*s.reply)) {
    Logger()->Error(Engine::Text::Format("应用层接口{0}返回有误！", s.url));
    return {false, std::nullopt};
  }
  auto reply = Engine::Reflection::JsonUtility::FromJson<OpenProtocolReturnData>(*s.reply);
  if (reply.status != 1) return {false, std::nullopt};
  return {true, reply.data};
}

LUMEKO_REFLECT(OpenProtocol::OpenProtocolReturnData) {
  using R = OpenProtocol::OpenProtocolReturnData;
  r.Constructor<>();
  r.Field("status", &R::status);
  r.Field("message", &R::message);
  r.Field("data", &R::data);
}

}  // namespace Lumeko::Modules::Native
