#include "AssetArchive/NameComparer.h"

#include <locale.h>
#include <wctype.h>

#include <cstdint>

#include "Platform/Log/Debug.h"

namespace Lumeko::Union::QMR {
namespace {

// The C library's case tables under a UTF-8 locale: the Unicode simple mappings, kept by the library.
// Made once and never freed; without one (a system with no UTF-8 locale) only ASCII is folded.
locale_t Utf8Locale() {
  static const locale_t locale = [] {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
      if (locale_t l = ::newlocale(LC_CTYPE_MASK, name, locale_t{})) return l;
    }
    Engine::Debug::LogError("[QMR] No UTF-8 locale: package paths fold ASCII letters only");
    return locale_t{};
  }();
  return locale;
}

// Decodes one code point at `i` and advances it; a malformed byte stands for itself.
char32_t Next(std::string_view s, std::size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    ++i;
    return b;
  }
  int extra = b >= 0xF0 && b < 0xF5 ? 3 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : 0;
  if (extra == 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
    ++i;
    return b;
  }
  char32_t cp = b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) {
      ++i;
      return b;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  i += static_cast<std::size_t>(extra) + 1;
  return cp;
}

// Where a folded code point sits in UTF-16 code-unit order.
std::uint32_t Rank(char32_t c) {
  if (c >= 0xE000 && c <= 0xFFFF) return static_cast<std::uint32_t>(c) + 0x110000;
  return static_cast<std::uint32_t>(c);
}

// Compares from the first position; with `prefixOnly`, running out of `b` counts as equal.
int CompareImpl(std::string_view a, std::string_view b, bool prefixOnly) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    auto ca = static_cast<unsigned char>(a[i]);
    auto cb = static_cast<unsigned char>(b[j]);
    if ((ca | cb) < 0x80) {
      // The common case: both ASCII.
      if (ca >= 'a' && ca <= 'z') ca -= 32;
      if (cb >= 'a' && cb <= 'z') cb -= 32;
      if (ca != cb) return ca < cb ? -1 : 1;
      ++i;
      ++j;
      continue;
    }
    std::uint32_t ra = Rank(NameComparer::Fold(Next(a, i)));
    std::uint32_t rb = Rank(NameComparer::Fold(Next(b, j)));
    if (ra != rb) return ra < rb ? -1 : 1;
  }
  if (j == b.size()) return (i == a.size() || prefixOnly) ? 0 : 1;
  return -1;
}

}  // namespace

char32_t NameComparer::Fold(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  // Each UTF-16 unit is upper-cased on its own: a character outside the BMP (a surrogate pair) and a
  // lone surrogate stay as they are.
  if (c > 0xFFFF || (c >= 0xD800 && c < 0xE000)) return c;
  const locale_t utf8 = Utf8Locale();
  if (utf8 == locale_t{}) return c;
  auto upper = static_cast<char32_t>(::towupper_l(static_cast<wint_t>(c), utf8));
  return upper <= 0xFFFF ? upper : c;
}

int NameComparer::Compare(std::string_view a, std::string_view b) { return CompareImpl(a, b, false); }

bool NameComparer::StartsWith(std::string_view name, std::string_view prefix) {
  return CompareImpl(name, prefix, true) == 0;
}

}  // namespace Lumeko::Union::QMR
