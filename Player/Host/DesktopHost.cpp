// The desktop host's answers, its shared preferences and its transcript lines.
#include "Player/Host/DesktopHost.h"

#include <cerrno>
#include <filesystem>

#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostJson.h"
#include "Platform/Android/CallIns.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileReplacer.h"
#include "Platform/Files/ReadFile.h"
#include "Platform/Log/Debug.h"
#include "Platform/Text/Format.h"

namespace Player::Host {

namespace J = Lumeko::Modules::Native::HostJson;
using Engine::Android::HostValue;
using Engine::Android::ResultKind;

namespace {

constexpr const char* kPlatformSystem = "com.lumeko.lkmodule.system.jni.PlatformSystem";
constexpr const char* kMediaScanner = "android.media.MediaScannerConnection";
constexpr const char* kUnityPlayer = "com.lumeko.engine.EnginePlayer";
constexpr const char* kEngineMessageManager = "com.dorava.lumeko.engine.EngineMessageManager";
constexpr const char* kGamePersistHelper = "com.dorava.lumeko.unity.GamePersistHelper";
constexpr const char* kHandlerObject = "NativePluginEventHandler";

// "android.media.MediaScannerConnection" becomes "MediaScannerConnection"; Direct and the
// transcript use this short form, HasClass the full one.
std::string ShortName(const std::string& cls) {
  auto dot = cls.rfind('.');
  return dot == std::string::npos ? cls : cls.substr(dot + 1);
}

// Renders a value for the transcript. An object is shown as its handle in angle brackets, so a
// line holding one is not strict JSON.
std::string ValueJson(const HostValue& v) {
  struct V {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int i) const { return std::to_string(i); }
    std::string operator()(float f) const { return Engine::Text::NumberText(f, true); }
    std::string operator()(double d) const { return Engine::Text::NumberText(d); }
    std::string operator()(const std::string& s) const { return J::Write(J::String(s)); }
    std::string operator()(const Engine::Android::HostObject& o) const { return "<" + o.handle + ">"; }
    std::string operator()(const std::vector<std::string>& list) const {
      std::string out = "[";
      for (std::size_t i = 0; i < list.size(); ++i) out += (i ? "," : "") + J::Write(J::String(list[i]));
      return out + "]";
    }
  };
  return std::visit(V{}, v);
}

std::string ArgsJson(const std::vector<HostValue>& args) {
  std::string out = "[";
  for (std::size_t i = 0; i < args.size(); ++i) out += (i ? "," : "") + ValueJson(args[i]);
  return out + "]";
}

// A missing argument and one that is not a string read the same, so callers can compare the result
// without checking the count or type first.
std::string Text(const std::vector<HostValue>& args, std::size_t i) {
  return i < args.size() && std::holds_alternative<std::string>(args[i]) ? std::get<std::string>(args[i]) : "";
}

// Malformed JSON throws here; Answer catches it and replies with a Failure envelope, so the route
// handlers need no handling of their own.
std::string QueryMember(const std::string& query, const std::string& name) {
  if (query.empty()) return "";
  return J::AsText(J::Member(J::Parse(query), name)).value_or("");
}

// Fits an answer to the kind the caller asked for: Void drops it, String lets only a string
// through, and other kinds pass unchanged. An integer asked for as String therefore comes back as
// a default HostValue, not as converted text.
HostValue OfKind(const HostValue& v, ResultKind kind) {
  switch (kind) {
    case ResultKind::Void: return std::monostate{};
    case ResultKind::String: return std::holds_alternative<std::string>(v) ? v : HostValue();
    default: return v;
  }
}

}  // namespace

DesktopHost::DesktopHost(HostProfile profile, std::string dataFolder, std::shared_ptr<Transcript> transcript)
    : profile_(std::move(profile)), dataFolder_(std::move(dataFolder)), transcript_(std::move(transcript)) {
  LoadPreferences();
  const HostProfile& p = profile_;
  // Builds a route with a fixed answer. The data is copied in when the constructor runs, so these
  // routes do not follow later changes of state.
  auto ok = [](std::string data) { return [data](const std::string&) { return Success(data); }; };
  routes_["base/getAppConfig"] = ok(p.AppConfigJson());
  routes_["base/getDebug"] = ok(p.isDebug ? "true" : "false");
  networkType_ = p.networkType;
  // Unlike the fixed answers, this one is read at call time and under the lock, because
  // SetNetworkType can change it while the host is running.
  routes_["util/getNetworkType"] = [this](const std::string&) {
    std::lock_guard lock(mutex_);
    return Success(networkType_);
  };
  // Naming RouteHandler gives both arms of the conditional a common type, as each lambda has a
  // type of its own.
  routes_["util/getSDAvailableSizeByte"] = p.freeSpaceFails ? RouteHandler([](const std::string&) {
    return Failure("free space unknown");
  })
                                                            : ok(std::to_string(p.freeSpaceBytes));
  routes_["util/supportBundle"] = ok(p.supportBundle ? "true" : "false");
  routes_["util/getAge4Umeng"] = ok(std::to_string(p.age));
  routes_["base/isInternationalApp"] = ok("false");
  // The URL is quoted here and once more by Success, so the reader finds a JSON string inside
  // data.
  routes_["base/getBaseUrl"] = ok(J::Write(J::String(p.baseUrl)));
  routes_["ad/showInterstitial"] = ok("");
  for (const char* r : {"hiccup/setUserId", "hiccup/printLog", "hiccup/reportException", "hiccup/putUserData",
                        "analysis/sendEventUMengWithAge", "analysis/quelinRecordEvent", "analysis/quelinStartTrackMap"}) {
    routes_[r] = ok("");
  }
  routes_["util/showToast"] = [this](const std::string& q) {
    transcript_->Line("toast: " + QueryMember(q, "toastStr"));
    return Success("");
  };
  routes_["business/showVerify"] = [this](const std::string&) {
    // The verification result travels as a call-in, sent before this route returns; the route's
    // own reply only says the request was taken.
    SendCallIn("VERIFY_CALLBACK", profile_.verifyAnswer);
    return Success("");
  };
  // Stored texts come back quoted inside `data`, so JSON texts arrive unchanged.
  routes_["base/getSharedPreferences"] = [this](const std::string& q) {
    // The key is parsed out before the lock is taken, so a bad query throws without touching the
    // shared state.
    std::string key = QueryMember(q, "key");
    std::lock_guard lock(mutex_);
    auto it = preferences_.find(key);
    return Success(it == preferences_.end() ? "" : J::Write(J::String(it->second)));
  };
  routes_["base/setSharedPreferences"] = [this](const std::string& q) {
    std::string key = QueryMember(q, "key"), value = QueryMember(q, "value");
    // Saved under the lock, so concurrent sets write one after the other and the file holds the last.
    std::lock_guard lock(mutex_);
    preferences_[key] = value;
    SavePreferences();
    return Success("");
  };
}

void DesktopHost::SetNetworkType(const std::string& type) {
  {
    // The lock ends before the call-in is sent: mutex_ is not recursive, and a script reacting to
    // the event may ask for the network type, which locks it again.
    std::lock_guard lock(mutex_);
    networkType_ = type;
  }
  SendCallIn("U3D_NCI", J::Write(J::Object({{"actionType", J::String("CommonCallback")},
                                            {"action", J::String("NetState")},
                                            {"params", J::String(type)}})));
}

void DesktopHost::SendCallIn(const std::string& method, const std::optional<std::string>& text) {
  // Written before the send, so the transcript shows the call-in ahead of whatever it sets off.
  // Without a text, the line holds the method name alone.
  transcript_->Line("host<- " + method + (text ? " " + *text : std::string()));
  Engine::Android::CallIns::Send(kHandlerObject, method, text);
}

void DesktopHost::AddRoute(const std::string& route, RouteHandler handler) {
  // Routes can be added while Answer is looking one up on another thread, so both go through
  // mutex_.
  std::lock_guard lock(mutex_);
  routes_[route] = std::move(handler);
}

std::string DesktopHost::Success(const std::string& data) {
  // The data is a JSON string even when it is JSON itself: Success("true") gives "data":"true" in
  // quotes, and an object has to be parsed a second time by the reader.
  return "{\"status\":1,\"message\":\"\",\"data\":" + J::Write(J::String(data)) + "}";
}

std::string DesktopHost::Failure(const std::string& message) {
  return "{\"status\":0,\"message\":" + J::Write(J::String(message)) + ",\"data\":\"\"}";
}

bool DesktopHost::HasClass(const std::string& className) {
  return className == kPlatformSystem || className == kEngineMessageManager || className == kGamePersistHelper ||
         className == kMediaScanner || className == kUnityPlayer;
}

HostValue DesktopHost::GetStaticField(const std::string& className, const std::string& field, ResultKind) {
  // The one activity there is; the media scanner is told about it with each file.
  if (className == kUnityPlayer && field == "currentActivity") return Engine::Android::HostObject{"currentActivity"};
  return std::monostate{};
}

std::string DesktopHost::Answer(const std::string& url) {
  const std::string scheme = "lumeko://";
  std::string rest = url.rfind(scheme, 0) == 0 ? url.substr(scheme.size()) : url;
  auto q = rest.find('?');
  std::string route = rest.substr(0, q);
  // Only the first "?" splits, so later ones stay part of the query.
  std::string query = q == std::string::npos ? "" : rest.substr(q + 1);
  RouteHandler handler;
  {
    std::lock_guard lock(mutex_);
    auto it = routes_.find(route);
    // The handler is copied out and run after the lock is released. Several handlers lock mutex_
    // themselves and would deadlock otherwise, and the copy stays valid if AddRoute replaces the
    // route meanwhile.
    if (it != routes_.end()) handler = it->second;
  }
  if (!handler) return Failure("unknown route " + route);
  try {
    // A handler may throw any std::exception, such as a parse or file error; the caller still
    // receives an envelope, with the exception's text as its message.
    return handler(query);
  } catch (const std::exception& e) {
    return Failure(e.what());
  }
}

// Works in a fixed order: get the answer, log it, send the call-ins it leads to, then return. The
// transcript thus shows the call before its consequences.
HostValue DesktopHost::CallStatic(const std::string& className, const std::string& method,
                                  const std::vector<HostValue>& args, ResultKind result) {
  std::string shortClass = ShortName(className);
  HostValue value = OfKind(Direct(shortClass, method, args, result), result);
  std::string line = "host-> " + shortClass + "." + method + " " + ArgsJson(args);
  // A string result is logged raw, without quotes or escapes, while other values go through
  // ValueJson. Void calls get no "=" part.
  if (result != ResultKind::Void) line += " = " + (std::holds_alternative<std::string>(value)
                                                       ? std::get<std::string>(value)
                                                       : ValueJson(value));
  transcript_->Line(line);
  // The banner's state comes back as a call-in, as the phone's host reports it.
  if (shortClass == "PlatformSystem" && (method == "addAd" || method == "removeAd"))
    SendCallIn("BANNER_SHOW_STATE", std::string(method == "addAd" ? "1" : "0"));
  // Recognised by its first two arguments whatever the method name: "gameStatus" followed by the
  // text "0". A number 0 would not match, since Text accepts strings only.
  if (shortClass == "EngineMessageManager" && Text(args, 0) == "gameStatus" && Text(args, 1) == "0") {
    bool first = false;
    {
      std::lock_guard lock(mutex_);
      // Testing and setting the flag under one lock lets just one caller see it unset, so repeated
      // or simultaneous handshakes start the game once. The call-ins follow after the lock is
      // released.
      first = !handshakeDone_;
      handshakeDone_ = true;
    }
    if (first) {
      for (const char* action : {"LoadGame", "StartGame"}) {
        SendCallIn("U3D_NCI", std::string(R"({"actionType":"CommonAction","action":")") + action + "\"}");
      }
    }
  }
  return value;
}

// Finds the raw answer by short class name; CallStatic then fits it to the wanted kind with
// OfKind.
HostValue DesktopHost::Direct(const std::string& shortClass, const std::string& method,
                              const std::vector<HostValue>& args, ResultKind result) {
  if (shortClass == "PlatformSystem") {
    if (method == "openProtocol") return Answer(Text(args, 0));
    if (method == "getAppConfig") return profile_.AppConfigJson();
    if (method == "getLanguage") return profile_.language;
    if (method == "getDeviceModel") return profile_.deviceModel;
    if (method == "getAppID") return profile_.appId;
    // Goes back as text, and OfKind does not turn it into a number for a caller that asks for one.
    if (method == "getAppAge") return std::to_string(profile_.age);
    if (method == "showToast") transcript_->Line("toast: " + Text(args, 0));
    return std::monostate{};
  }
  if (shortClass == "EngineMessageManager") {
    // The same protocol through another door: the URL is the second argument here, the first in
    // PlatformSystem.openProtocol.
    if (method == "sendMessage" && Text(args, 0) == "openProtocol") return Answer(Text(args, 1));
    if (method == "sendMessage") return std::string();
    return std::monostate{};
  }
  // GamePersistHelper: typed reads from the profile, the caller's default otherwise.
  std::string key = Text(args, 0);
  // Every class other than the two above ends up here. The profile's value comes first, then the
  // second argument as the default, then nothing; a Void call skips the default.
  auto it = profile_.persist.find(key);
  if (it != profile_.persist.end()) return it->second;
  if (args.size() > 1 && result != ResultKind::Void) return args[1];
  return std::monostate{};
}

std::optional<std::map<std::string, HostValue>> DesktopHost::ManifestMetaData() { return profile_.metaData; }

void DesktopHost::LoadPreferences() {
  // Without a data folder the preferences live in memory only; SavePreferences makes the same
  // check.
  if (dataFolder_.empty()) return;
  const std::filesystem::path file = std::filesystem::path(dataFolder_) / "shared_prefs.json";
  std::string text;
  try {
    text = Engine::Files::ReadWholeFile(file);
  } catch (const Engine::Files::FileError& e) {
    // A missing file is normal on a first run and stays silent; other read errors are logged.
    // Either way the host starts without stored preferences.
    if (e.ErrorNumber() != ENOENT) Engine::Debug::LogError(std::string("shared_prefs.json unreadable: ") + e.what());
    return;
  }
  try {
    for (auto& [k, v] : J::MembersOf(J::Parse(text))) preferences_[k] = J::AsText(v).value_or("");
  } catch (const std::exception& e) {
    // A damaged file is moved aside as it is, so the first set does not overwrite what it held; the
    // host starts empty.
    preferences_.clear();
    std::error_code ec;
    // The error_code form keeps a failed move from throwing out of the constructor.
    std::filesystem::rename(file, file.string() + ".bad", ec);
    Engine::Debug::LogError(std::string("shared_prefs.json unreadable, kept as shared_prefs.json.bad: ") + e.what());
  }
}

// Called with mutex_ held.
void DesktopHost::SavePreferences() {
  if (dataFolder_.empty()) return;
  J::Members members;
  for (auto& [k, v] : preferences_) members.emplace_back(k, J::String(v));
  namespace fs = std::filesystem;
  // The folder is created on saving, not at start. Errors here are thrown, and reach the script as
  // a Failure envelope when the save came through the route.
  fs::create_directories(dataFolder_);
  Engine::Files::ReplaceFile(fs::path(dataFolder_) / "shared_prefs.json", J::Write(J::Object(std::move(members))));
}

}  // namespace Player::Host
