// The order of the package index: ordinal and case-insensitive over UTF-16 code units, each mapped to
// upper case by the Unicode simple mapping (the C library's wide-character tables under a UTF-8
// locale), so ơ/Ơ, ạ/Ạ and ό/Ό match as A/a do.
//
// Names are UTF-8; the comparison decodes them, so it orders exactly as the UTF-16 code units would
// (a supplementary character sorts below U+E000..U+FFFF). A proper prefix sorts first. Malformed UTF-8
// bytes count as the code points of their byte values, which keeps the order total.
#pragma once

#include <string>
#include <string_view>

namespace Lumeko::Union::QMR {

class NameComparer {
 public:
  static int Compare(std::string_view a, std::string_view b);
  static bool Equals(std::string_view a, std::string_view b) { return Compare(a, b) == 0; }
  // `name` begins with `prefix` under the same folding.
  static bool StartsWith(std::string_view name, std::string_view prefix);
  // The folded form of one code point.
  static char32_t Fold(char32_t c);

  bool operator()(std::string_view a, std::string_view b) const { return Compare(a, b) < 0; }
};

}  // namespace Lumeko::Union::QMR
