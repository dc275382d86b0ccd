// The app language: short code in Info.Lang ("zht"), long form in Code ("zh-Hant").
//
// Selection happens only through SetSelectedCode, which raises OnSelectedLocaleChanged synchronously on
// the selecting thread. Subscribing is safe from any thread; selecting is main-thread work.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "GameEngine/Modules/Internal/CustomEventListener/Runtime/EventHandler.h"

namespace Lumeko::Modules::Localization {

class LocalizationHelper {
 public:
  static constexpr char k_Separator = '_';
  static constexpr const char* k_AssetLabelPrefix = "Locale-";

  static inline std::string Code;

  // Weighs "LANG_ALLOWS" of the app configuration against the host's language; `language` serves
  // when the key is absent. A malformed list (shorter than two characters, or an item that is, "[]"
  // included) fails with Engine::ArgumentException before anything is selected.
  static void InitGameLanguage(const std::string& language);
  // The folder entries of the package's asset archive as the host lists them; empty when the request
  // fails, nullopt when the data is not a list.
  static std::optional<std::vector<std::string>> GetAssetsPathFiles(const std::optional<std::string>& path);

  static std::string FormatCode(const std::string& code);
  static std::string UnFormatCode(const std::string& code);
  static void SetSelectedCode(const std::string& code);
  static void SetSelectedCode(int lang);
  static std::string GetSelectedCode() { return Code; }
  static std::string GetSystemLanguageCultureCode(int lang);

  static void AddSelectedLocaleChanged(const EventListener::EventHandler& handler);
  static void RemoveSelectedLocaleChanged(const EventListener::EventHandler& handler);

  // The package folder that holds a language's resources ("res", "res#lang_zh", ...).
  static std::string GetLanguageRootPath(const std::string& shortCode);
  // The allowed list of "LANG_ALLOWS" ("[\"en\", \"zh\"]" -> en, zh).
  static std::vector<std::string> ParseAllowList(const std::string& value);

 private:
  static void InitGoogleBundleLang();
};

}  // namespace Lumeko::Modules::Localization
