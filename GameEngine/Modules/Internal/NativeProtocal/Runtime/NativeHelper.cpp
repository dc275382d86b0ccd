/*
 * Tests optional text against regular expressions: IsURL supplies a fixed pattern and leaves the
 * null and empty check to IsMatch.
 */
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeHelper.h"

#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/Regex.h"

namespace Lumeko::Modules::Native {

bool NativeHelper::IsMatch(const std::string& pattern, const std::optional<std::string>& text) {
  if (!text || text->empty()) return false;
  return Regex::IsMatch(pattern, *text);
}

bool NativeHelper::IsURL(const std::optional<std::string>& text) {
  return IsMatch(R"(^(https?|ftp|file|ws)://([\w-]+\.)+[\w-]+(/[\w\- ./?%&=]*)?$)", text);
}

}  // namespace Lumeko::Modules::Native
