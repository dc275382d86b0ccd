/*
 * Translates system-language numbers into short codes, and codes into their long form and a
 * display name. Number lookup goes by table position, while GetLocaleName first converts to the
 * long form, because its name table is keyed that way.
 */
#include "GameEngine/Modules/Internal/Localization/Runtime/SystemLanguageConverter.h"

#include <array>
#include <map>

namespace Lumeko::Modules::Localization {

// Holds short forms, so Traditional Chinese is "zht" here but "zh-Hant" in the name table below.
const std::vector<std::string> SystemLanguageConverter::AvailableCodes = {
    "ar", "zh", "zht", "fr", "id", "ja", "ko", "pt", "ru", "es", "th", "vi", "tr", "it", "pl", "de", "en"};

std::string SystemLanguageConverter::GetSystemLanguageCultureCode(int lang) {
  // The position is the language number: 0 is "af", 10 is "en", 41 is "zht". Inserting or
  // reordering entries would shift every number after them; "zh" stands at both 6 and 40 on
  // purpose of position.
  static constexpr std::array<const char*, 42> codes = {
      "af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl", "en", "et", "fo", "fi",
      "fr", "de", "el", "he", "hu", "is", "id", "it", "ja", "ko", "lv", "lt", "no", "pl",
      "pt", "ro", "ru", "hr", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi", "zh", "zht"};
  // Negatives are refused before the cast to an unsigned index, where -1 would become a huge
  // number.
  if (lang < 0 || lang >= static_cast<int>(codes.size())) return "";
  return codes[static_cast<std::size_t>(lang)];
}

std::string SystemLanguageConverter::FormatCultureCode(const std::string& code) {
  return code == "zht" ? "zh-Hant" : code;
}

std::string SystemLanguageConverter::GetLocaleName(const std::string& code) {
  // The culture names of the codes the app ships; others have no name here.
  static const std::map<std::string, std::string> names = {
      {"ar", "Arabic"},      {"zh", "Chinese"},          {"zh-Hant", "Chinese (Traditional)"},
      {"fr", "French"},      {"id", "Indonesian"},       {"ja", "Japanese"},
      {"ko", "Korean"},      {"pt", "Portuguese"},       {"ru", "Russian"},
      {"es", "Spanish"},     {"th", "Thai"},             {"vi", "Vietnamese"},
      {"tr", "Turkish"},     {"it", "Italian"},          {"pl", "Polish"},
      {"de", "German"},      {"en", "English"}};
  // "zht" becomes "zh-Hant" before the lookup and gives "Chinese (Traditional) (zh-Hant)".
  std::string culture = FormatCultureCode(code);
  auto it = names.find(culture);
  return (it == names.end() ? std::string() : it->second) + " (" + culture + ")";
}

}  // namespace Lumeko::Modules::Localization
