// The default conversions of configuration values, with invariant number rules.
#include "GameEngine/Modules/Internal/Configuration/DefaultTypeConverter.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "GameEngine/Modules/Internal/Configuration/ConfigurationBase.h"
#include "GameEngine/Modules/Internal/Configuration/TextRules.h"
#include "Platform/Text/FormatException.h"

namespace Lumeko::Modules::Configurations {

namespace {

using Engine::Text::FormatException;

// Converts one stored value, either text or an already typed object, into the requested type.
// Convert picks a branch by target type: integers go through ToInteger, floating types through
// ToFloating, and both read typed numbers with NumberOf and text with the strict parsers. Vectors
// and rectangles share FloatParts, colours use ParseHtmlColor, and engine types are returned as
// they are when the value already has the target type. Failures are reported by exception:
// FormatException for malformed text, overflow_error for range and invalid_argument for sources
// that are not numbers. This helper builds the message naming value and type.
[[noreturn]] void CannotConvert(const std::any& v, std::type_index t) {
  throw FormatException(Engine::Text::Format("This value \"{0}\" cannot be converted to the type \"{1}\"",
                                             TextRules::ValueText(v), TextRules::TypeShortName(t)));
}

// A plain number held by the value, as the widest kinds.
struct Number {
  // Tells which one of i, u and d holds the value; None means the source was not a number.
  enum Kind { None, Signed, Unsigned, Floating } kind = None;
  std::int64_t i = 0;
  std::uint64_t u = 0;
  double d = 0;
};

// any_cast matches only the exact stored type, so each width needs its own test. A bool counts as
// 1 or 0, and text gives None.
Number NumberOf(const std::any& v) {
  Number n;
#define LUMEKO_SIGNED(T) \
  if (auto* p = std::any_cast<T>(&v)) { n.kind = Number::Signed; n.i = *p; return n; }
#define LUMEKO_UNSIGNED(T) \
  if (auto* p = std::any_cast<T>(&v)) { n.kind = Number::Unsigned; n.u = *p; return n; }
  LUMEKO_SIGNED(std::int8_t) LUMEKO_SIGNED(std::int16_t) LUMEKO_SIGNED(std::int32_t) LUMEKO_SIGNED(std::int64_t)
  LUMEKO_SIGNED(char)
  LUMEKO_UNSIGNED(std::uint8_t) LUMEKO_UNSIGNED(std::uint16_t) LUMEKO_UNSIGNED(std::uint32_t) LUMEKO_UNSIGNED(std::uint64_t)
#undef LUMEKO_SIGNED
#undef LUMEKO_UNSIGNED
  if (auto* p = std::any_cast<bool>(&v)) { n.kind = Number::Signed; n.i = *p ? 1 : 0; return n; }
  if (auto* p = std::any_cast<float>(&v)) { n.kind = Number::Floating; n.d = *p; return n; }
  if (auto* p = std::any_cast<double>(&v)) { n.kind = Number::Floating; n.d = *p; return n; }
  return n;
}

// Integer text: blanks around, an optional sign, decimal digits.
Number ParseInteger(const std::string& raw) {
  std::string s = TextRules::Trim(raw);
  Number n;
  std::size_t pos = 0;
  bool neg = false;
  // Takes at most one sign. For "+-5" the second sign is left to from_chars, which accepts no
  // minus for an unsigned target, so the text is rejected.
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) neg = s[pos++] == '-';
  if (pos == s.size()) throw FormatException();
  std::uint64_t mag = 0;
  auto r = std::from_chars(s.data() + pos, s.data() + s.size(), mag);
  // Checked before the range: digits followed by other characters are a format error even when the
  // number is also too large.
  if (r.ptr != s.data() + s.size()) throw FormatException();
  if (r.ec == std::errc::result_out_of_range) throw std::overflow_error("Value was either too large or too small.");
  if (neg) {
    // The magnitude may be one more than the signed maximum, so that the smallest 64-bit value,
    // -9223372036854775808, can be read.
    if (mag > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1)
      throw std::overflow_error("Value was either too large or too small.");
    n.kind = Number::Signed;
    // Negates in unsigned arithmetic, where wrapping is defined; negating the smallest value as a
    // signed number would overflow.
    n.i = static_cast<std::int64_t>(0 - mag);
  } else {
    n.kind = Number::Unsigned;
    n.u = mag;
  }
  return n;
}

double ParseFloat(const std::string& raw) {
  std::string s = TextRules::Trim(raw);
  std::size_t pos = (!s.empty() && s[0] == '+') ? 1 : 0;
  // from_chars takes no leading plus, so it is skipped above, but it does accept a minus. Without
  // this test "+-1" would be read as -1.
  if (pos < s.size() && s[pos] == '-' && pos == 1) throw FormatException();
  double d = 0;
  auto r = std::from_chars(s.data() + pos, s.data() + s.size(), d, std::chars_format::general);
  // The size test catches empty text and a lone "+", where from_chars stops at the end without
  // having read anything.
  if (s.size() == pos || r.ptr != s.data() + s.size()) throw FormatException();
  if (r.ec == std::errc::result_out_of_range) throw std::overflow_error("Value was either too large or too small.");
  return d;
}

template <typename T>
T ToInteger(const std::any& v) {
  Number n = NumberOf(v);
  // Text is read as an integer only, so "2.5" is a format error while a stored double 2.5 is
  // rounded to 2.
  if (auto* s = std::any_cast<std::string>(&v)) n = ParseInteger(*s);
  if (n.kind == Number::Floating) {
    double r = std::nearbyint(n.d);  // banker's rounding under the default mode
    // Written as a negated range test so that NaN, which fails every comparison, is rejected as
    // well.
    if (!(r >= static_cast<double>(std::numeric_limits<T>::min()) && r <= static_cast<double>(std::numeric_limits<T>::max())))
      throw std::overflow_error("Value was either too large or too small.");
    return static_cast<T>(r);
  }
  if (n.kind == Number::Signed) {
    // For unsigned targets the minimum is 0, so the first test rejects negatives. The n.i > 0
    // guard keeps a negative out of the unsigned comparison, where -1 would turn into a huge
    // number and fail for signed targets too.
    if (n.i < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        (n.i > 0 && static_cast<std::uint64_t>(n.i) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
      throw std::overflow_error("Value was either too large or too small.");
    return static_cast<T>(n.i);
  }
  if (n.kind == Number::Unsigned) {
    // Compared as unsigned 64-bit: 300 for a std::uint8_t exceeds 255 and throws.
    if (n.u > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
      throw std::overflow_error("Value was either too large or too small.");
    return static_cast<T>(n.u);
  }
  throw std::invalid_argument("Invalid cast.");
}

double ToFloating(const std::any& v) {
  if (auto* s = std::any_cast<std::string>(&v)) return ParseFloat(*s);
  Number n = NumberOf(v);
  switch (n.kind) {
    case Number::Signed: return static_cast<double>(n.i);
    case Number::Unsigned: return static_cast<double>(n.u);
    case Number::Floating: return n.d;
    default: throw std::invalid_argument("Invalid cast.");
  }
}

bool ToBoolean(const std::any& v) {
  if (auto* s = std::any_cast<std::string>(&v)) {
    std::string t = TextRules::Trim(*s);
    // Lowercases ASCII letters only, independent of the locale, so "YES" and "True" match.
    for (auto& c : t) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (t == "yes" || t == "true") return true;
    if (t == "no" || t == "false") return false;
    // Numeric text is not accepted: "1" throws, although a stored integer 1 converts to true.
    throw FormatException("One of the identified items was in an invalid format.");
  }
  Number n = NumberOf(v);
  switch (n.kind) {
    case Number::Signed: return n.i != 0;
    case Number::Unsigned: return n.u != 0;
    case Number::Floating: return n.d != 0;
    default: throw std::invalid_argument("Invalid cast.");
  }
}

// Leaves out untouched when the character is not a hex digit.
bool Hex(char c, int& out) {
  if (c >= '0' && c <= '9') out = c - '0';
  else if (c >= 'a' && c <= 'f') out = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') out = c - 'A' + 10;
  else return false;
  return true;
}

bool ParseHtmlColor(std::string s, Engine::Color& out) {
  for (auto& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (!s.empty() && s[0] == '#') {
    std::string h = s.substr(1);
    int v[8];
    // The index is tested before Hex writes, so a ninth digit ends the parse instead of running
    // past v.
    for (std::size_t i = 0; i < h.size(); ++i)
      if (i >= 8 || !Hex(h[i], v[i])) return false;
    // Joins two digits into a byte and scales it to 0..1: "80" gives 8 * 16 + 0 = 128, about
    // 0.502.
    auto b = [&](int hi, int lo) { return (v[hi] * 16 + v[lo]) / 255.0f; };
    switch (h.size()) {
      // Multiplying by 17 repeats the digit, so the short form 8 equals 88: 8 * 17 = 136. Without
      // an alpha digit the colour is opaque.
      case 3: out = {v[0] * 17 / 255.0f, v[1] * 17 / 255.0f, v[2] * 17 / 255.0f, 1}; return true;
      case 4: out = {v[0] * 17 / 255.0f, v[1] * 17 / 255.0f, v[2] * 17 / 255.0f, v[3] * 17 / 255.0f}; return true;
      case 6: out = {b(0, 1), b(2, 3), b(4, 5), 1}; return true;
      case 8: out = {b(0, 1), b(2, 3), b(4, 5), b(6, 7)}; return true;
      default: return false;
    }
  }
  struct Named {
    const char* name;
    unsigned rgb;
  };
  static const Named names[] = {
      {"red", 0xff0000},     {"cyan", 0x00ffff},   {"blue", 0x0000ff},   {"darkblue", 0x0000a0}, {"lightblue", 0xadd8e6},
      {"purple", 0x800080},  {"yellow", 0xffff00}, {"lime", 0x00ff00},   {"fuchsia", 0xff00ff},  {"white", 0xffffff},
      {"silver", 0xc0c0c0},  {"grey", 0x808080},   {"gray", 0x808080},   {"black", 0x000000},    {"orange", 0xffa500},
      {"brown", 0xa52a2a},   {"maroon", 0x800000}, {"green", 0x008000},  {"olive", 0x808000},    {"navy", 0x000080},
      {"teal", 0x008080},    {"aqua", 0x00ffff},   {"magenta", 0xff00ff},
  };
  for (auto& n : names)
    if (s == n.name) {
      // Takes red, green and blue from the high to the low byte: orange, 0xffa500, gives 255, 165
      // and 0, so about 1, 0.647 and 0.
      out = {((n.rgb >> 16) & 0xff) / 255.0f, ((n.rgb >> 8) & 0xff) / 255.0f, (n.rgb & 0xff) / 255.0f, 1};
      return true;
    }
  return false;
}

// "(1.5, 2)" -> the float parts, empty parts dropped.
std::vector<float> FloatParts(const std::any& v, std::type_index t, std::size_t want) {
  auto* s = std::any_cast<std::string>(&v);
  if (!s) CannotConvert(v, t);
  std::string text = TextRules::Trim(*s);
  // Each bracket is optional and removed on its own, so "1,2" and "(1,2)" read alike.
  if (!text.empty() && text.front() == '(') text.erase(0, 1);
  if (!text.empty() && text.back() == ')') text.pop_back();
  std::vector<float> out;
  for (auto& part : TextRules::Split(text, ',')) {
    // Skips only parts with no characters at all: "(1,,2)" yields two numbers, while a part of
    // blanks reaches ParseFloat and throws.
    if (part.empty()) continue;
    out.push_back(static_cast<float>(ParseFloat(part)));
  }
  // The count must match exactly; the callers index the result without checking it again.
  if (out.size() != want) CannotConvert(v, t);
  return out;
}

template <typename T>
bool Is(std::type_index t) {
  return t == std::type_index(typeid(T));
}

}  // namespace

// Must agree with the branches of Convert. A type listed here without a branch would end in the
// final CannotConvert, and since the chain stops at the first supporting converter, no other would
// be tried.
bool DefaultTypeConverter::Support(std::type_index t) const {
  return Is<bool>(t) || Is<char>(t) || Is<std::int8_t>(t) || Is<std::uint8_t>(t) || Is<std::int16_t>(t) ||
         Is<std::uint16_t>(t) || Is<std::int32_t>(t) || Is<std::uint32_t>(t) || Is<std::int64_t>(t) ||
         Is<std::uint64_t>(t) || Is<float>(t) || Is<double>(t) || Is<std::string>(t) || Is<Engine::DateTime>(t) ||
         Is<Engine::Version>(t) || Is<Engine::Color>(t) || Is<Engine::Vector2>(t) || Is<Engine::Vector3>(t) ||
         Is<Engine::Vector4>(t) || Is<Engine::Rect>(t);
}

// Each branch has to return exactly the requested type inside the std::any, because the getters
// cast it back without further conversion.
std::any DefaultTypeConverter::Convert(std::type_index t, const std::any& v) const {
  if (Is<bool>(t)) return ToBoolean(v);
  if (Is<std::string>(t)) return TextRules::ValueText(v);
  if (Is<char>(t)) {
    if (auto* s = std::any_cast<std::string>(&v)) {
      // Text is taken as a character, untrimmed: "7" gives the character '7', whereas a stored
      // integer 7 gives the character with code 7.
      if (s->size() != 1) throw FormatException("String must be exactly one character long.");
      return (*s)[0];
    }
    return static_cast<char>(ToInteger<std::int8_t>(v));
  }
  if (Is<std::int8_t>(t)) return ToInteger<std::int8_t>(v);
  if (Is<std::uint8_t>(t)) return ToInteger<std::uint8_t>(v);
  if (Is<std::int16_t>(t)) return ToInteger<std::int16_t>(v);
  if (Is<std::uint16_t>(t)) return ToInteger<std::uint16_t>(v);
  if (Is<std::int32_t>(t)) return ToInteger<std::int32_t>(v);
  if (Is<std::uint32_t>(t)) return ToInteger<std::uint32_t>(v);
  if (Is<std::int64_t>(t)) return ToInteger<std::int64_t>(v);
  if (Is<std::uint64_t>(t)) return ToInteger<std::uint64_t>(v);
  if (Is<float>(t)) {
    double d = ToFloating(v);
    // Narrowing a finite double beyond the float range is undefined, so it is stopped here.
    // Infinities and NaN pass through.
    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
      throw std::overflow_error("Value was either too large or too small for a Single.");
    return static_cast<float>(d);
  }
  if (Is<double>(t)) return ToFloating(v);
  if (Is<Engine::DateTime>(t)) {
    if (auto* d = std::any_cast<Engine::DateTime>(&v)) return *d;
    Engine::DateTime d;
    // A value that is not text leaves s null, which skips the parse and falls to the error below.
    if (auto* s = std::any_cast<std::string>(&v); s && Engine::DateTime::TryParse(TextRules::Trim(*s), d)) return d;
    CannotConvert(v, t);
  }
  if (Is<Engine::Version>(t)) {
    if (auto* ver = std::any_cast<Engine::Version>(&v)) return *ver;
    if (auto* s = std::any_cast<std::string>(&v)) {
      Engine::Version parsed;
      if (!Engine::Version::TryParse(TextRules::Trim(*s), parsed)) CannotConvert(v, t);
      return parsed;
    }
    CannotConvert(v, t);
  }
  if (Is<Engine::Color>(t)) {
    if (auto* c = std::any_cast<Engine::Color>(&v)) return *c;
    Engine::Color c;
    // The text is not trimmed here, so blanks around a colour name or code make it fail.
    if (auto* s = std::any_cast<std::string>(&v); s && ParseHtmlColor(*s, c)) return c;
    CannotConvert(v, t);
  }
  if (Is<Engine::Vector2>(t)) {
    if (auto* p = std::any_cast<Engine::Vector2>(&v)) return *p;
    auto f = FloatParts(v, t, 2);
    return Engine::Vector2{f[0], f[1]};
  }
  if (Is<Engine::Vector3>(t)) {
    if (auto* p = std::any_cast<Engine::Vector3>(&v)) return *p;
    auto f = FloatParts(v, t, 3);
    return Engine::Vector3{f[0], f[1], f[2]};
  }
  if (Is<Engine::Vector4>(t)) {
    if (auto* p = std::any_cast<Engine::Vector4>(&v)) return *p;
    auto f = FloatParts(v, t, 4);
    return Engine::Vector4{f[0], f[1], f[2], f[3]};
  }
  if (Is<Engine::Rect>(t)) {
    if (auto* p = std::any_cast<Engine::Rect>(&v)) return *p;
    auto f = FloatParts(v, t, 4);
    // The four numbers fill the rectangle's members in the order they are written.
    return Engine::Rect{f[0], f[1], f[2], f[3]};
  }
  // Reached only for a target type that Support does not list.
  CannotConvert(v, t);
}

}  // namespace Lumeko::Modules::Configurations
