#include "AssetArchive/NameComparer.h"

#include <cstdint>

namespace Lumeko::Union::QMR {
namespace {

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
  if (c < 0x100) {
    if (c == 0xB5) return 0x39C;
    if (c == 0xFF) return 0x178;
    if (c >= 0xE0 && c != 0xF7) return c - 32;
    return c;
  }
  if (c < 0x180) {
    if (c == 0x131) return 'I';
    if (c == 0x17F) return 'S';
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c & ~1u;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1u) ? c : c - 1;
    return c;
  }
  if (c >= 0x3B1 && c <= 0x3CB) return c == 0x3C2 ? 0x3A3 : c - 32;
  if (c >= 0x3AC && c <= 0x3AF) return c == 0x3AC ? 0x386 : c - 37;
  if (c >= 0x430 && c <= 0x44F) return c - 32;
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 32;
  return c;
}

int NameComparer::Compare(std::string_view a, std::string_view b) { return CompareImpl(a, b, false); }

bool NameComparer::StartsWith(std::string_view name, std::string_view prefix) {
  return CompareImpl(name, prefix, true) == 0;
}

}  // namespace Lumeko::Union::QMR
