// Script-visible host facade: direct platform calls and protocol routes with their defaults.
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeProtocol.h"

#include <cstdlib>

#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostJson.h"
#include "Platform/Log/Debug.h"

namespace Lumeko::Modules::Native {

namespace J = HostJson;

namespace {

// "lumeko://route?{"name":"value"}" with the value written as a JSON string.
std::string UrlWith(const std::string& route, const std::string& name, const std::string& value) {
  return "lumeko://" + route + "?{" + J::Write(J::String(name)) + ":" + J::Write(J::String(value)) + "}";
}

// {"appKeys":["a", "b"]}: each key quoted, joined by a comma and one space.
std::string AppKeysUrl(const std::string& route, const std::vector<std::string>& keys) {
  std::string list;
  for (const auto& k : keys) {
    // An empty list reliably marks the first key, since even an empty key is written as two
    // quotes. No keys at all give {"appKeys":[]}.
    if (!list.empty()) list += ", ";
    list += J::Write(J::String(k));
  }
  return "lumeko://" + route + "?{\"appKeys\":[" + list + "]}";
}

// A failed request and a host answer of false look the same to the caller.
bool BoolData(const std::string& route, const OpenProtocol::Data& args = nullptr) {
  auto [ok, data] = OpenProtocol::Invoke(route, args);
  return ok && J::AsBool(data);
}

// The JSON text of the parsed reply data, or nothing.
std::optional<std::string> JsonTextData(const std::string& route) {
  auto [ok, data] = OpenProtocol::Invoke(route);
  if (!ok) return std::nullopt;
  return J::Write(data);
}

// Malformed JSON is logged and turned into null arguments, so the callers still send their route,
// only without arguments.
OpenProtocol::Data ParsedArgs(const std::string& json) {
  try {
    return J::Parse(json);
  } catch (const std::exception& e) {
    Engine::Debug::LogException(e);
    return nullptr;
  }
}

// A key missing from the map counts as false. The map itself is null when the request failed, so
// this relies on Member accepting null.
bool KeyOf(const OpenProtocol::Data& map, const std::string& key) {
  auto v = J::Member(map, key);
  return v && J::AsBool(v);
}

}  // namespace

std::optional<std::string> NativeProtocol::GameStatus(GameEngine::Framework::GameStatus status) {
  return NativeAndroid::SendMessage("gameStatus", std::to_string(static_cast<int>(status)));
}

void NativeProtocol::StartSplash() {
  Engine::Debug::Log("开屏启动");
  // CallStatic would skip an absent class by itself; the test is here to log that case.
  if (!NativeAndroid::platformSystemClass()) {
    Engine::Debug::Log(" static void startSplash");
    return;
  }
  NativeAndroid::CallStatic("startSplash");
}

// The quoted names belong to the host class and differ from the method names here, so they must
// stay unchanged when a method is renamed.
void NativeProtocol::RemoveWelcomeUI() { NativeAndroid::CallStatic("intoGame"); }
void NativeProtocol::FirstEnterWelcomeScene() { NativeAndroid::CallStatic("initHomePage"); }
void NativeProtocol::AddWelcomeUI() { NativeAndroid::CallStatic("goBackToHomePage"); }

// The second parameter is accepted but not sent. A std::exception from the call is logged and ends
// here, whereas the neighbouring direct calls let it through.
void NativeProtocol::AddAd(ADLayout layout, const std::string&) {
  try {
    NativeAndroid::CallStatic("addAd", {static_cast<int>(layout)});
  } catch (const std::exception& e) {
    Engine::Debug::LogException(e);
  }
}

void NativeProtocol::RemoveAd() { NativeAndroid::CallStatic("removeAd"); }
void NativeProtocol::AddLumekoWebView() { NativeAndroid::CallStatic("openWebNavigator", {std::string(), 0}); }
void NativeProtocol::ShowClosingAdvertisement() { NativeAndroid::CallStatic("showExitGameDialog"); }
void NativeProtocol::ShowRest() { NativeAndroid::CallStatic("showRest"); }
void NativeProtocol::ShowParentCenter() { NativeAndroid::CallStatic("showParentCenter"); }

std::string NativeProtocol::GetDeviceModel() {
  if (!NativeAndroid::platformSystemClass()) return "";
  return NativeAndroid::CallStatic<std::string>("getDeviceModel").value_or("");
}

int NativeProtocol::GetAppAge() {
  // The editor is tested here as well, because a skipped CallStatic gives null text, which would
  // end as 0 instead of the default 5.
  if (!NativeAndroid::platformSystemClass() || NativeAndroid::IsEditor()) return 5;
  std::string text = NativeAndroid::CallStatic<std::string>("getAppAge").value_or("");
  int result = 0;
  try {
    std::size_t used = 0;
    long v = std::stol(text, &used);
    // stol accepts a numeric prefix, so the length test turns "7 years" into 0 while "7" gives 7.
    // The range test matters where long is 64 bits wide. Text without a number, or too large for
    // long, throws and also ends as 0.
    if (used == text.size() && v >= INT32_MIN && v <= INT32_MAX) result = static_cast<int>(v);
  } catch (const std::exception&) {
    result = 0;
  }
  Engine::Debug::Log("GetAppAge:" + text + ", result: " + std::to_string(result));
  return result;
}

void NativeProtocol::ShowVerify(int type, const std::string& place) { NativeAndroid::CallStatic("showVerify", {type, place}); }

std::optional<std::string> NativeProtocol::GetBoxChannelData() {
  return NativeAndroid::CallStatic<std::string>("getBoxChannelData");
}

std::string NativeProtocol::GetAppID() {
  if (!NativeAndroid::platformSystemClass()) return "";
  return NativeAndroid::CallStatic<std::string>("getAppID").value_or("");
}

void NativeProtocol::LaunchApp(const std::string& appKey, bool isCleanup) {
  NativeAndroid::CallStatic("launchApp", {appKey, isCleanup});
}

std::optional<std::string> NativeProtocol::GetLanguage() { return NativeAndroid::CallStatic<std::string>("getLanguage"); }

void NativeProtocol::ShowNativeAd() { NativeAndroid::CallStatic("showNative"); }

void NativeProtocol::PlayVideoList(const std::string& json, TextCallback callback) {
  // Stored before any request goes out, so an answer that arrives during the calls finds its
  // handler. It replaces the previous one, and it is stored even when the JSON turns out to be
  // unreadable.
  NativeAndroid::PLAY_MOVIE_CALLBACK = std::move(callback);
  auto args = ParsedArgs(json);
  NativeAndroid::CallStatic("requestAdList", {std::string("16")});
  OpenProtocol::Invoke("video/playSpecifiedMv", args);
}

void NativeProtocol::ShowVerify(const std::string& json, TextCallback callback) {
  // Leaving before the assignment keeps the earlier handler when there is no platform class.
  if (!NativeAndroid::platformSystemClass()) return;
  NativeAndroid::VERIFY_CALLBACK = std::move(callback);
  OpenProtocol::Invoke("business/showVerify", ParsedArgs(json));
}

void NativeProtocol::ShowVerify(int, TextCallback) {}

void NativeProtocol::UpdateBlackListWithPelloran(const Data& obj) {
  OpenProtocol::Invoke("business/updateBlackListWithPelloran", obj);
}

bool NativeProtocol::CheckDownloadMarket() { return BoolData("apk/checkDownloadMarket"); }
void NativeProtocol::OpenMarketOrTip(const Data& obj) { OpenProtocol::Invoke("apk/openMarketOrTip", obj); }
void NativeProtocol::OpenLink(const Data& obj) { OpenProtocol::Invoke("apk/openLink", obj); }

std::string NativeProtocol::GetSDCardPath() { return JsonTextData("base/getSDCardPath").value_or(""); }

bool NativeProtocol::IsExistInSDCard(const std::string& filePath) {
  return BoolData(UrlWith("file/isExistInSDCard", "filePath", filePath));
}

// Both send the peer's "file/isExistInSDCard", as its route vocabulary has them.
void NativeProtocol::DownloadFromServer(const Data& obj) { OpenProtocol::Invoke("file/isExistInSDCard", obj); }
void NativeProtocol::PauseDownloadFile(const std::string& filePath) {
  OpenProtocol::Invoke(UrlWith("file/isExistInSDCard", "filePath", " " + filePath));
}

double NativeProtocol::GetDownloadProcess(const std::string& key) {
  auto [ok, data] = OpenProtocol::Invoke(UrlWith("file/getDownloadProcess", "spKey", key));
  if (!ok) return 0;
  // The reply is written back as JSON and read as a number: 0.5 becomes 0.5, but a JSON string
  // holding 0.5 starts with a quote, so strtod stops there and the result is 0.
  std::string text = J::Write(data);
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  // The empty test is needed because strtod on empty text also leaves end at the terminator. A
  // result of 0 can mean no progress, a failed request or an unreadable reply.
  return end && *end == '\0' && !text.empty() ? v : 0;
}

// Hands back the reply object, which KeyOf reads as a map from app key to a truth value; null
// stands for a failed request.
NativeProtocol::Data NativeProtocol::IsAppsInstalled(const std::vector<std::string>& appKeys) {
  auto [ok, data] = OpenProtocol::Invoke(AppKeysUrl("apk/isAppInstalled", appKeys));
  return ok ? data : nullptr;
}

// Asks with a one-element list and then looks up the same key in the reply, so a failed request
// reads as not installed.
bool NativeProtocol::IsAppInstalled(const std::string& appKey) { return KeyOf(IsAppsInstalled({appKey}), appKey); }

NativeProtocol::Data NativeProtocol::IsApksExists(const std::vector<std::string>& appKeys) {
  auto [ok, data] = OpenProtocol::Invoke(AppKeysUrl("apk/existsApk", appKeys));
  return ok ? data : nullptr;
}

bool NativeProtocol::IsApkExists(const std::string& appKey) { return KeyOf(IsApksExists({appKey}), appKey); }

void NativeProtocol::InstallApkWithInfo(const Data& obj) { OpenProtocol::Invoke("apk/installApkWithInfo", obj); }

void NativeProtocol::OpenOtherMarket(const std::string& appKey) {
  OpenProtocol::Invoke(UrlWith("apk/openOtherMarket", "appKey", appKey));
}

int NativeProtocol::GetSDCardAvailableSizeMB() {
  auto [ok, data] = OpenProtocol::Invoke("util/getSDAvailableSizeByte");
  if (!ok) return -1;
  // A count that no 64-bit integer holds, or a size in MiB beyond 32 bits, is no answer: the default.
  std::optional<std::int64_t> bytes = J::AsLong(data, std::int64_t{INT32_MIN} * 1048576, std::int64_t{INT32_MAX} * 1048576 + 1048575);
  if (!bytes) return -1;
  Engine::Debug::Log("obj.to<long>" + std::to_string(*bytes));
  // Division drops the fraction: 5000000 bytes give 4. The upper bound passed to AsLong is the
  // largest byte count that still divides to INT32_MAX, so the cast cannot overflow.
  return static_cast<int>(*bytes / 1048576);
}

bool NativeProtocol::IsInternationalApp() { return BoolData("base/isInternationalApp"); }

void NativeProtocol::ShowNativeAd(bool isLoading) {
  OpenProtocol::Invoke("ad/showInterstitial", J::Object({{"isLoading", J::Bool(isLoading)}}));
}

bool NativeProtocol::IsInterstitialLoad(const std::optional<std::string>& packageName) {
  // Without a package name no arguments are sent at all, rather than an object whose "from" is
  // null.
  return BoolData("ad/isInterstitialLoad", packageName ? J::Object({{"from", J::String(*packageName)}}) : nullptr);
}

bool NativeProtocol::GetDebug() { return BoolData("base/getDebug"); }

void NativeProtocol::ShowToast(const std::string& text) {
  // isForce travels as the text "true", not as a JSON boolean. NativeAndroid::ShowToast is a
  // separate path that calls the platform class directly.
  OpenProtocol::Invoke("util/showToast", J::Object({{"toastStr", J::String(text)}, {"isForce", J::String("true")}}));
}

std::optional<std::string> NativeProtocol::GetAppConfig() { return JsonTextData("base/getAppConfig"); }

void NativeProtocol::SetSharedPreferences(const std::string& key, const std::string& value) {
  OpenProtocol::Invoke("base/setSharedPreferences", J::Object({{"key", J::String(key)}, {"value", J::String(value)}}));
}

std::optional<std::string> NativeProtocol::GetSharedPreferences(const std::string& key,
                                                                const std::optional<std::string>& defaultValue) {
  auto [ok, data] = OpenProtocol::Invoke("base/getSharedPreferences", J::Object({{"key", J::String(key)}}));
  if (!ok) return defaultValue;
  auto text = J::AsText(data);
  // A stored empty value cannot be told from a missing one; both give the default, as does a reply
  // without text.
  if (!text || text->empty()) return defaultValue;
  return text;
}

// Reached from NativePluginEventHandler::VERIFY_CALLBACK. The handler is tested first because
// calling an empty std::function throws, and it stays stored afterwards, so a second answer runs
// it again.
void NativeProtocol::OnVerifyCallback(const std::string& text) {
  if (NativeAndroid::VERIFY_CALLBACK) NativeAndroid::VERIFY_CALLBACK(text);
}

void NativeProtocol::OnPlayMovieCallback(const std::string& text) {
  if (NativeAndroid::PLAY_MOVIE_CALLBACK) NativeAndroid::PLAY_MOVIE_CALLBACK(text);
}

}  // namespace Lumeko::Modules::Native
