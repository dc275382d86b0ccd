// Composite formatting.
#include "Platform/Text/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace Engine::Text {

namespace {

// `width` is a minimum, filled with zeros: 255 in upper case with width 4 gives "00FF", and longer
// digits are never cut.
std::string Hex(std::uint64_t v, bool upper, int width) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
  std::string s(buf, r.ptr);
  if (upper)
    for (auto& c : s) c = static_cast<char>(c >= 'a' && c <= 'f' ? c - 32 : c);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
  return s;
}

// The sign is taken off first so the zeros go after it and do not count it: "-5" with width 3
// gives "-005".
std::string Padded(std::string digits, int width) {
  bool neg = !digits.empty() && digits[0] == '-';
  std::string body = neg ? digits.substr(1) : digits;
  if (static_cast<int>(body.size()) < width) body.insert(0, static_cast<std::size_t>(width) - body.size(), '0');
  return neg ? "-" + body : body;
}

// A comma follows each digit that has a nonzero multiple of three digits left before the point. In
// "-1234567.50" that is after 1 (six left) and after 4 (three left), giving "-1,234,567.50".
std::string Grouped(const std::string& fixed) {
  // Inserts thousands separators into the integer part of a fixed-point text.
  std::size_t start = (!fixed.empty() && fixed[0] == '-') ? 1 : 0;
  std::size_t dot = fixed.find('.');
  std::size_t intEnd = dot == std::string::npos ? fixed.size() : dot;
  std::string out = fixed.substr(0, start);
  for (std::size_t i = start; i < intEnd; ++i) {
    out += fixed[i];
    std::size_t left = intEnd - i - 1;
    if (left > 0 && left % 3 == 0) out += ',';
  }
  out += fixed.substr(intEnd);
  return out;
}

std::string Fixed(double v, int precision) {
  // Large enough for the longest result: a sign, 309 integer digits, the point and the 99 decimals
  // SpecPrecision allows make 410 characters.
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", precision, v);
  return buf;
}

// Reads the number after the format letter: "N3" gives 3, "N" alone gives `dflt`. Anything other
// than digits up to the end, or a value above 99, throws.
int SpecPrecision(std::string_view spec, int dflt) {
  if (spec.size() <= 1) return dflt;
  int p = 0;
  auto r = std::from_chars(spec.data() + 1, spec.data() + spec.size(), p);
  if (r.ec != std::errc() || r.ptr != spec.data() + spec.size() || p < 0 || p > 99) throw FormatException();
  return p;
}

}  // namespace

std::string NumberText(double v, bool single) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  // to_chars writes the shortest text that reads back as the same value. A float must be narrowed
  // first: 0.1f printed as a double would show 0.10000000149011612.
  std::to_chars_result r = single ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(v))
                                  : std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Null, text and bool return before the specifier is read, so no specifier makes them throw.
std::string FormatArg::ToText(std::string_view spec) const {
  if (kind_ == Kind::Null) return {};
  if (kind_ == Kind::Text) return text_;
  if (kind_ == Kind::Bool) return u_ ? "True" : "False";
  char kindChar = spec.empty() ? 'G' : spec[0];
  bool upper = kindChar >= 'A' && kindChar <= 'Z';
  // Moves a lower-case letter to upper case; a character that is no letter ends up matching no
  // case and throws.
  char k = static_cast<char>(upper ? kindChar : kindChar - 32);
  if (kind_ == Kind::Int || kind_ == Kind::UInt) {
    bool neg = kind_ == Kind::Int && i_ < 0;
    // Subtracting in unsigned arithmetic gives the magnitude of the most negative integer too,
    // where negating the signed value would overflow.
    std::uint64_t mag = kind_ == Kind::UInt ? u_ : (neg ? 0 - static_cast<std::uint64_t>(i_) : static_cast<std::uint64_t>(i_));
    std::string plain = kind_ == Kind::UInt ? std::to_string(u_) : std::to_string(i_);
    switch (k) {
      case 'G': return plain;
      // Negative values are written as their 64-bit two's complement, so -1 gives sixteen F
      // digits.
      case 'X': return Hex(kind_ == Kind::UInt ? u_ : static_cast<std::uint64_t>(i_), upper, SpecPrecision(spec, 0));
      case 'D': return Padded(plain, SpecPrecision(spec, 0));
      case 'F': return Fixed(neg ? -static_cast<double>(mag) : static_cast<double>(mag), SpecPrecision(spec, 2));
      case 'N': return Grouped(Fixed(neg ? -static_cast<double>(mag) : static_cast<double>(mag), SpecPrecision(spec, 2)));
      default: throw FormatException();
    }
  }
  switch (k) {
    case 'G':
    case 'R': return NumberText(d_, single_);
    case 'F': return Fixed(d_, SpecPrecision(spec, 2));
    case 'N': return Grouped(Fixed(d_, SpecPrecision(spec, 2)));
    // 'D' and 'X' end here as well: they are for integers only.
    default: throw FormatException();
  }
}

constexpr int kMaxAlignment = 1000000;

// Copies literal text and replaces each {index,alignment:spec}. With 2.5 as argument 0,
// "{0,-6:F1}|" splits into index 0, alignment -6 and spec "F1"; the text "2.5" gets three spaces
// after it, giving "2.5   |".
std::string FormatList(std::string_view f, const std::vector<FormatArg>& args) {
  std::string out;
  out.reserve(f.size() + 16 * args.size());
  std::size_t i = 0, n = f.size();
  while (i < n) {
    char c = f[i];
    // An item's own closing brace is skipped with the item, so a brace met here must be doubled.
    if (c == '}') {
      if (i + 1 < n && f[i + 1] == '}') {
        out += '}';
        i += 2;
        continue;
      }
      throw FormatException();
    }
    if (c != '{') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < n && f[i + 1] == '{') {
      out += '{';
      i += 2;
      continue;
    }
    std::size_t close = f.find('}', i + 1);
    if (close == std::string_view::npos) throw FormatException();
    std::string_view item = f.substr(i + 1, close - i - 1);
    std::string_view spec;
    // The colon is split off before the comma is searched for, so a comma inside the specifier is
    // not taken for an alignment.
    if (auto colon = item.find(':'); colon != std::string_view::npos) {
      spec = item.substr(colon + 1);
      item = item.substr(0, colon);
    }
    int align = 0;
    if (auto comma = item.find(','); comma != std::string_view::npos) {
      std::string_view a = item.substr(comma + 1);
      while (!a.empty() && a.front() == ' ') a.remove_prefix(1);
      while (!a.empty() && a.back() == ' ') a.remove_suffix(1);
      // from_chars takes a minus sign but no plus, so "{0,+5}" throws.
      auto r = std::from_chars(a.data(), a.data() + a.size(), align);
      if (a.empty() || r.ec != std::errc() || r.ptr != a.data() + a.size()) throw FormatException();
      // The bound every formatter of this kind keeps: a configuration value cannot ask for gigabytes.
      if (align <= -kMaxAlignment || align >= kMaxAlignment) throw FormatException();
      item = item.substr(0, comma);
    }
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    std::size_t index = 0;
    auto r = std::from_chars(item.data(), item.data() + item.size(), index);
    // Rejects "{}", and "{-1}" too, since an unsigned parse accepts no sign. Spaces are allowed
    // after the index but not before it.
    if (item.empty() || r.ec != std::errc() || r.ptr != item.data() + item.size()) throw FormatException();
    if (index >= args.size())
      throw FormatException("Index (zero based) must be greater than or equal to zero and less than the size of the argument list.");
    std::string text = args[index].ToText(spec);
    std::size_t width = static_cast<std::size_t>(align < 0 ? -align : align);
    // The alignment is a minimum width: longer text is kept whole.
    if (text.size() < width) {
      if (align > 0) out.append(width - text.size(), ' ');
      out += text;
      if (align < 0) out.append(width - text.size(), ' ');
    } else {
      out += text;
    }
    i = close + 1;
  }
  return out;
}

}  // namespace Engine::Text
