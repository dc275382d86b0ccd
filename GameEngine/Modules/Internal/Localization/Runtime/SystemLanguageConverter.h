// The platform's system-language numbers as language codes.
#pragma once

#include <string>
#include <vector>

namespace Lumeko::Modules::Localization {

class SystemLanguageConverter {
 public:
  static const std::vector<std::string> AvailableCodes;

  // 0..41 by the engine's numbering; 42 and above (and negatives) give "".
  static std::string GetSystemLanguageCultureCode(int lang);
  // "zht" -> "zh-Hant"; any other code unchanged.
  static std::string FormatCultureCode(const std::string& code);
  // English culture name followed by " (<culture code>)"; an unknown culture gives just " (<code>)".
  static std::string GetLocaleName(const std::string& code);
};

}  // namespace Lumeko::Modules::Localization
