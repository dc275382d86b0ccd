// Pattern tests used by the host facades.
#pragma once

#include <optional>
#include <string>

namespace Lumeko::Modules::Native {

class NativeHelper {
 public:
  // False for a null or empty text; otherwise whether the pattern matches anywhere (case-sensitive).
  static bool IsMatch(const std::string& pattern, const std::optional<std::string>& text);
  // Web, FTP, file and web-socket URLs with a dotted host (\w is a Unicode word character).
  static bool IsURL(const std::optional<std::string>& text);
};

}  // namespace Lumeko::Modules::Native
