// Host services for the system's own code.
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeUtility.h"

#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostJson.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeHelper.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeProtocol.h"

namespace Lumeko::Modules::Native {

namespace J = HostJson;

namespace {

// Only the success flag of the reply counts and its data is dropped, so true means the host
// answered with status 1, whatever `data` held. Exceptions from Invoke pass through to the caller.
bool Flag(const std::string& route, J::Members args) { return OpenProtocol::Invoke(route, J::Object(std::move(args))).first; }

// "ByUrl" with `url` for a URL, else "ByFilePath" with `filePath`.
std::pair<std::string, std::string> RouteFor(const std::string& action, const std::string& urlOrPath) {
  bool url = NativeHelper::IsURL(urlOrPath);
  return {"download/" + action + (url ? "ByUrl" : "ByFilePath"), url ? "url" : "filePath"};
}

// The search resumes behind the inserted text, so a replacement is not scanned again: four
// backslashes reduced by the pair rule leave two, not one. `from` must not be empty, because an
// empty string is found at every position and the loop would not end.
std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
  for (auto p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
  return s;
}

}  // namespace

// A failed request and data that yields no text both come back as "", so a caller cannot tell them
// apart.
std::string NativeUtility::GetNetworkType() {
  auto [ok, data] = OpenProtocol::Invoke("util/getNetworkType");
  return ok ? J::AsText(data).value_or("") : "";
}

bool NativeUtility::GetIsSupportBundle() {
  auto [ok, data] = OpenProtocol::Invoke("util/supportBundle");
  // `ok` is tested first, so the null data of a failed request is never converted.
  return ok && J::AsBool(data);
}

std::map<std::string, OpenProtocol::Data> NativeUtility::GetAppConfig() {
  std::map<std::string, OpenProtocol::Data> out;
  auto text = NativeProtocol::GetAppConfig();
  if (!text) return out;
  J::Data value = J::Parse(*text);
  // Each pass removes one level of string quoting. With "{\"a\":1}" sent as a JSON string, the
  // first parse gives the string {"a":1} and one pass gives the object. The limit keeps a deeper
  // nesting from being unwrapped further.
  for (int i = 0; i < 3 && J::IsString(value); ++i) value = J::Parse(*J::AsText(value));
  for (auto& [k, v] : J::MembersOf(value)) out[k] = v;
  return out;
}

std::string NativeUtility::GetHotFixPath(int type) {
  auto [ok, data] = OpenProtocol::Invoke("base/getGamePatchPath", J::Object({{"type", J::Int(type)}}));
  return ok ? J::AsText(data).value_or("") : "";
}

bool NativeUtility::StartDownload(const std::string& url, const std::string& title, const std::string& filePath,
                                  const std::string& iconUrl, bool restart) {
  return Flag("download/startDownload", {{"url", J::String(url)},
                                         {"title", J::String(title)},
                                         {"filePath", J::String(filePath)},
                                         {"iconUrl", J::String(iconUrl)},
                                         {"restart", J::Bool(restart)}});
}

// The route and the argument name must come from the same RouteFor call: a URL gives
// "download/pauseByUrl" with "url", anything else "download/pauseByFilePath" with "filePath".
bool NativeUtility::PauseDownload(const std::string& urlOrPath) {
  auto [route, member] = RouteFor("pause", urlOrPath);
  return Flag(route, {{member, J::String(urlOrPath)}});
}

bool NativeUtility::CancelDownload(const std::string& urlOrPath, bool deleteFile) {
  auto [route, member] = RouteFor("cancel", urlOrPath);
  // `deleteFile` goes along with both forms of the route; only the first member's name varies.
  return Flag(route, {{member, J::String(urlOrPath)}, {"deleteFile", J::Bool(deleteFile)}});
}

std::string NativeUtility::CleanDownloadInfo(std::string text) {
  auto b = text.find_first_not_of('"');
  // Empty text, or text made of quotes alone, ends here; past this point a last non-quote
  // character exists, so the length below is at least one.
  if (b == std::string::npos) return "";
  text = text.substr(b, text.find_last_not_of('"') - b + 1);
  text = ReplaceAll(text, "\\\"", "\"");
  // This runs before the slash rule, so a slash behind two backslashes first keeps one and then
  // loses that as well.
  text = ReplaceAll(text, "\\\\", "\\");
  return ReplaceAll(text, "\\/", "/");
}

std::string NativeUtility::GetDownloadInfo(const std::string& urlOrPath) {
  auto [route, member] = RouteFor("getDownloadInfo", urlOrPath);
  // InvokeProtocol is used because the cleaning needs the raw text; Invoke would already have
  // parsed `data` into a JSON value.
  auto [ok, data] = OpenProtocol::InvokeProtocol(route, J::Object({{member, J::String(urlOrPath)}}));
  return ok ? CleanDownloadInfo(data.value_or("")) : "";
}

bool NativeUtility::StartDownloadV1(const std::string& url, const std::string& filePath, const std::string& key) {
  return Flag("file/downloadFile", {{"url", J::String(url)}, {"filePath", J::String(filePath)}, {"spKey", J::String(key)}});
}

bool NativeUtility::CancelDownloadV1(const std::string& url, const std::string& key) {
  return Flag("file/cancelDownloadFile", {{"filePath", J::String(url)}, {"spKey", J::String(key)}});
}

}  // namespace Lumeko::Modules::Native
