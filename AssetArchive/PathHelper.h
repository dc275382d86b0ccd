// Path rules of the package asset reader: the index form of caller paths, listing prefixes, wildcards.
#pragma once

#include <string>
#include <string_view>

namespace Lumeko::Union::QMR {

class PathHelper {
 public:
  enum class NormalizeState { PrevSlash = 0, PrevDot = 1, PrevDoubleDot = 2, NothingSpecial = 3 };

  // A leading "/", "/" as the only separator ("\" counts as one), "." and ".." resolved, one pair of
  // enclosing double quotes dropped. Throws Engine::ArgumentException "Empty or null" (parameter
  // "relative"), or IOException "Invalid characters:" + path, or "Invalid path: double dot error
  // (before N):" + path when ".." climbs above the root.
  static std::string NormalizeRelativePath(std::string_view relative, bool forceTrailingSlash);

  // A run of trailing separators becomes the last of them; shorter paths stay as they are.
  static std::string FixTrailingDirectorySeparators(std::string_view path);
  static std::string CombineSlash(std::string_view a, std::string_view b);

  // The wildcard test of listings: "*" any run, "?" one character (neither matches a line feed), the
  // rest literal; the whole name must match, ignoring case.
  static bool WildcardMatch(std::string_view pattern, std::string_view name);
};

}  // namespace Lumeko::Union::QMR
