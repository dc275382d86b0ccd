// Language choice: the allowed list against the host's language, then the bundle check.
#include "GameEngine/Modules/Internal/Localization/Runtime/LocalizationHelper.h"

#include <algorithm>
#include <mutex>

#include "GameEngine/Framework/Packages/App/Info/AppConfig.h"
#include "GameEngine/Framework/Packages/App/Info/Info.h"
#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppManageUtil.h"
#include "GameEngine/Modules/Internal/Localization/Runtime/SystemLanguageConverter.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostJson.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeProtocol.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeUtility.h"
#include "Platform/Text/ArgumentException.h"

namespace Lumeko::Modules::Localization {

namespace J = Native::HostJson;
using EventListener::EventHandler;

namespace {

const std::shared_ptr<Log::ILog>& Logger() {
  static auto log = Log::LogManager::GetLogger("LocalizationHelper");
  return log;
}

// The mutex guards the list. Handlers stay in subscription order, and one added twice is called
// twice.
struct Subscribers {
  std::mutex mutex;
  std::vector<EventHandler> handlers;
};

// Built on first use, so code that subscribes during static initialisation finds it ready.
Subscribers& Changed() {
  static Subscribers s;
  return s;
}

// Substring(1, length - 2): fails as the platform does for a text shorter than two characters.
std::string Inner(const std::string& s) {
  // Checks the length only and drops whatever the two outer characters are.
  if (s.size() < 2) throw Engine::ArgumentException("Index and length must refer to a location within the string.", "length");
  return s.substr(1, s.size() - 2);
}

std::string ZhtToLong(const std::string& code) { return code == "zht" ? "zh-Hant" : code; }

}  // namespace

// Maps exactly these two spellings to the short form; any other text passes through unchanged.
std::string LocalizationHelper::FormatCode(const std::string& code) {
  return code == "zh-hant" || code == "zh-Hant" ? "zht" : code;
}

std::string LocalizationHelper::UnFormatCode(const std::string& code) { return code == "zht" ? "zh-Hant" : code; }

// Sets both forms before notifying, so a handler that reads either sees the new language: "zht"
// gives Info.Lang "zht" and Code "zh-Hant". The old value is not compared, so selecting the same
// code again notifies again.
void LocalizationHelper::SetSelectedCode(const std::string& code) {
  App::Info::Lang = FormatCode(code);
  Code = UnFormatCode(code);
  std::vector<EventHandler> handlers;
  {
    // Handlers run from a copy, outside the lock. One that subscribes or unsubscribes during the
    // call would otherwise deadlock on this non-recursive mutex; its change counts from the next
    // selection.
    std::lock_guard lock(Changed().mutex);
    handlers = Changed().handlers;
  }
  for (const auto& h : handlers) h(Code);
}

void LocalizationHelper::SetSelectedCode(int lang) {
  SetSelectedCode(SystemLanguageConverter::GetSystemLanguageCultureCode(lang));
}

std::string LocalizationHelper::GetSystemLanguageCultureCode(int lang) {
  return SystemLanguageConverter::GetSystemLanguageCultureCode(lang);
}

void LocalizationHelper::AddSelectedLocaleChanged(const EventHandler& handler) {
  if (!handler) return;
  std::lock_guard lock(Changed().mutex);
  Changed().handlers.push_back(handler);
}

void LocalizationHelper::RemoveSelectedLocaleChanged(const EventHandler& handler) {
  std::lock_guard lock(Changed().mutex);
  auto& v = Changed().handlers;
  // An event removes the last occurrence of the handler.
  auto it = std::find(v.rbegin(), v.rend(), handler);
  // A reverse iterator's base() points one element past the one it refers to, hence the extra
  // step. With A, B, A stored, removing A leaves A, B.
  if (it != v.rend()) v.erase(std::next(it).base());
}

// English lives in the plain "res" folder, both Chinese codes share one folder, and Indonesian's
// folder uses "in". Other codes are appended as they are: "fr" gives "res#lang_fr".
std::string LocalizationHelper::GetLanguageRootPath(const std::string& shortCode) {
  if (shortCode == "en") return "res";
  if (shortCode == "zh" || shortCode == "zht") return "res#lang_zh";
  if (shortCode == "id") return "res#lang_in";
  return "res#lang_" + shortCode;
}

// Strips the brackets, removes the spaces, splits at commas and strips each item's quotes. Spaces
// must go before the split, because Inner cuts exactly one character from each end and would take
// a space instead of the quote.
std::vector<std::string> LocalizationHelper::ParseAllowList(const std::string& value) {
  std::string inner = Inner(value);
  inner.erase(std::remove(inner.begin(), inner.end(), ' '), inner.end());
  std::vector<std::string> items;
  std::size_t start = 0;
  for (;;) {
    auto comma = inner.find(',', start);
    // Each pass adds an item or throws, so a returned list has at least one entry;
    // InitGameLanguage relies on that when it takes the last one.
    items.push_back(Inner(inner.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return items;
}

std::optional<std::vector<std::string>> LocalizationHelper::GetAssetsPathFiles(const std::optional<std::string>& path) {
  auto args = path ? J::Object({{"dirPath", J::String(*path)}}) : J::Object({});
  auto [ok, data] = Native::OpenProtocol::Invoke("file/assetsPathFiles", args);
  // A failed request and an empty archive look the same to the caller; nullopt is kept for a reply
  // of the wrong shape.
  if (!ok) return std::vector<std::string>{};
  if (!J::IsList(data)) return std::nullopt;
  std::vector<std::string> out;
  // An item without text stays as "", so the result is as long as the host's list.
  for (const auto& item : J::Items(data)) out.push_back(J::AsText(item).value_or(""));
  return out;
}

void LocalizationHelper::InitGameLanguage(const std::string& language) {
  auto host = Native::NativeProtocol::GetLanguage();
  Logger()->Info("systemLanguage:" + host.value_or(""));
  auto allows = App::AppConfig::config()->GetString("LANG_ALLOWS");
  // Without an allowed list the caller's language is taken as given, and the bundle check is
  // skipped.
  if (!allows) {
    SetSelectedCode(ZhtToLong(language));
    return;
  }
  auto items = ParseAllowList(*allows);
  // The match is exact, and the list's last entry is the fallback: with en, zh allowed and host
  // "fr", or no host language, zh is picked.
  auto it = host ? std::find(items.begin(), items.end(), *host) : items.end();
  std::string picked = it != items.end() ? *it : items.back();
  SetSelectedCode(ZhtToLong(picked));
  InitGoogleBundleLang();
  Logger()->Info("Info.Lang:" + App::Info::Lang);
}

// Moves the selection to a language the installed package contains. Each change goes through
// SetSelectedCode, so subscribers may be notified a second time during start-up.
void LocalizationHelper::InitGoogleBundleLang() {
  std::string s = FormatCode(Code);
  if (!Native::NativeUtility::GetIsSupportBundle()) return;
  auto listing = GetAssetsPathFiles(std::string("Kv2App/") + SubAppSys::SubAppManageUtil::MAIN_NAME)
                     .value_or(std::vector<std::string>{});
  // An empty listing, which also stands for a failed request, proves nothing about the package, so
  // the selection stays.
  if (listing.empty() || std::find(listing.begin(), listing.end(), GetLanguageRootPath(s)) != listing.end()) return;
  std::vector<std::string> res;
  for (const auto& e : listing) {
    if (e.rfind("res", 0) == 0) res.push_back(e);
  }
  // English is preferred over the other folders present, wherever it stands in the listing.
  if (std::find(res.begin(), res.end(), "res") != res.end()) {
    SetSelectedCode("en");
    return;
  }
  const std::string marker = "res#lang_";
  for (const auto& e : res) {
    auto p = e.find(marker);
    if (p == std::string::npos) continue;
    std::string code = e.substr(p + marker.size());
    // Takes the first language folder in listing order and undoes the "in" folder name:
    // "res#lang_in" selects "id", "res#lang_fr" selects "fr".
    SetSelectedCode(code == "in" ? "id" : code);
    return;
  }
  // Reached when no entry names a language; the current one is selected again, which raises the
  // event once more.
  SetSelectedCode(s);
}

}  // namespace Lumeko::Modules::Localization
