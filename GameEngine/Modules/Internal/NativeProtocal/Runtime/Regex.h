// Regular expressions over PCRE2 with Unicode word classes (std::regex has none); UTF-8 texts.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace Lumeko::Modules::Native {

class Regex {
 public:
  // dotAll: "." matches line breaks too.
  // Whether the pattern matches anywhere in the text. A pattern that does not compile throws
  // std::invalid_argument, and so does every call when libpcre2-8 cannot be loaded.
  static bool IsMatch(const std::string& pattern, const std::string& text, bool dotAll = false);
  // The named groups of the first match (a group that took part in no match is absent), or nullopt.
  static std::optional<std::map<std::string, std::string>> Match(const std::string& pattern, const std::string& text,
                                                                 bool dotAll = false);
};

}  // namespace Lumeko::Modules::Native
