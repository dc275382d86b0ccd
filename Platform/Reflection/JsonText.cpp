// JSON text primitives: escape tables, shortest float forms, UTF-8 decoding.
#include "Platform/Reflection/JsonText.h"

#include <charconv>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Engine::Reflection::JsonText {
namespace {

// 0: copied as is; 1: needs an escape or UTF-8 handling.
struct EscapeTable {
  bool special[256];
  constexpr EscapeTable() : special() {
    // Bytes from 0x80 up are marked too, so AppendString stops at the first byte of a multi-byte
    // character and can decode it there.
    for (int c = 0; c < 256; ++c) special[c] = c < 0x20 || c >= 0x7F || c == '"' || c == '\\';
  }
};
constexpr EscapeTable kEscape;

const char kHex[] = "0123456789abcdef";

void AppendU(std::string& out, std::uint32_t unit) {
  char b[6] = {'\\', 'u', kHex[(unit >> 12) & 15], kHex[(unit >> 8) & 15], kHex[(unit >> 4) & 15], kHex[unit & 15]};
  out.append(b, 6);
}

// Gives -1 for a character that is no hex digit, which ReadStringBody turns into a JsonTextError.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Lays out the shortest digits of a scientific form ("d.ddde±x") as fixed text for exponents in
// [-5, 15) and as "d.ddd" + "e±xx" otherwise, always with a fraction.
void Layout(std::string& out, const char* s, const char* e) {
  char buf[64];
  char* o = buf;
  if (*s == '-') *o++ = *s++;
  char digits[32];
  int nd = 0;
  const char* q = s;
  // Collects the digits without the point, so "1.5e-07" leaves "15" with nd = 2.
  for (; q < e && *q != 'e'; ++q)
    if (*q != '.') digits[nd++] = *q;
  int exp = 0;
  // from_chars does not accept a leading plus, so it is stepped over; a minus is left for it to
  // read.
  if (q < e) std::from_chars(q + 1 + (q[1] == '+'), e, exp);
  if (exp >= -5 && exp < 15) {
    if (exp >= 0) {
      // Places past the last digit are filled with zeros: "1e+02" has nd = 1 and exp = 2 and gives
      // "100", then ".0" from the branch below.
      for (int k = 0; k <= exp; ++k) *o++ = k < nd ? digits[k] : '0';
      *o++ = '.';
      if (nd > exp + 1) {
        for (int k = exp + 1; k < nd; ++k) *o++ = digits[k];
      } else {
        *o++ = '0';
      }
    } else {
      *o++ = '0';
      *o++ = '.';
      // For "2.5e-01" this adds no zero and gives "0.25"; for "1e-05" it adds four and gives
      // "0.00001".
      for (int k = 0; k < -exp - 1; ++k) *o++ = '0';
      for (int k = 0; k < nd; ++k) *o++ = digits[k];
    }
  } else {
    *o++ = digits[0];
    *o++ = '.';
    if (nd > 1) {
      for (int k = 1; k < nd; ++k) *o++ = digits[k];
    } else {
      *o++ = '0';
    }
    *o++ = 'e';
    *o++ = exp < 0 ? '-' : '+';
    int a = exp < 0 ? -exp : exp;
    // Pads the exponent to at least two digits, so -7 is written "e-07".
    if (a < 10) *o++ = '0';
    o = std::to_chars(o, buf + sizeof buf, a).ptr;
  }
  out.append(buf, o - buf);
}

}  // namespace

// Needs p < end, as the first byte is read unchecked. An invalid sequence returns length 1, so a
// caller can step over the one bad byte and try again at the next. A real U+FFFD in the text has
// length 3, which tells the two apart.
std::size_t DecodeUtf8(const char* p, const char* end, std::uint32_t& cp) {
  auto b0 = static_cast<unsigned char>(p[0]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  // Tests the bound before reading, so a sequence cut off by the end counts as invalid instead of
  // being read past it.
  auto cont = [&](std::ptrdiff_t i) { return p + i < end && (static_cast<unsigned char>(p[i]) & 0xC0) == 0x80; };
  // Lead bytes 0xC0 and 0xC1 could only start overlong forms of ASCII, so the range begins at
  // 0xC2.
  if (b0 >= 0xC2 && b0 <= 0xDF && cont(1)) {
    cp = ((b0 & 0x1Fu) << 6) | (static_cast<unsigned char>(p[1]) & 0x3Fu);
    return 2;
  }
  if (b0 >= 0xE0 && b0 <= 0xEF && cont(1) && cont(2)) {
    std::uint32_t c = ((b0 & 0x0Fu) << 12) | ((static_cast<unsigned char>(p[1]) & 0x3Fu) << 6) |
                      (static_cast<unsigned char>(p[2]) & 0x3Fu);
    if (c >= 0x800) {  // surrogates allowed: generalized UTF-8
      cp = c;
      return 3;
    }
  }
  if (b0 >= 0xF0 && b0 <= 0xF4 && cont(1) && cont(2) && cont(3)) {
    std::uint32_t c = ((b0 & 0x07u) << 18) | ((static_cast<unsigned char>(p[1]) & 0x3Fu) << 12) |
                      ((static_cast<unsigned char>(p[2]) & 0x3Fu) << 6) | (static_cast<unsigned char>(p[3]) & 0x3Fu);
    // Rejects overlong four-byte forms and values above the last Unicode code point, which lead
    // byte 0xF4 could still encode.
    if (c >= 0x10000 && c <= 0x10FFFF) {
      cp = c;
      return 4;
    }
  }
  cp = 0xFFFD;
  return 1;
}

// A lone surrogate takes the three-byte branch like any other value below 0x10000, which is how it
// survives a round trip. U+20AC gives E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t cp) {
  char b[4];
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    b[0] = char(0xC0 | (cp >> 6));
    b[1] = char(0x80 | (cp & 0x3F));
    out.append(b, 2);
  } else if (cp < 0x10000) {
    b[0] = char(0xE0 | (cp >> 12));
    b[1] = char(0x80 | ((cp >> 6) & 0x3F));
    b[2] = char(0x80 | (cp & 0x3F));
    out.append(b, 3);
  } else {
    b[0] = char(0xF0 | (cp >> 18));
    b[1] = char(0x80 | ((cp >> 12) & 0x3F));
    b[2] = char(0x80 | ((cp >> 6) & 0x3F));
    b[3] = char(0x80 | (cp & 0x3F));
    out.append(b, 4);
  }
}

void AppendString(std::string& out, std::string_view s, bool raw) {
  out += '"';
  const char* p = s.data();
  const char* end = p + s.size();
  while (p < end) {
    const char* run = p;
    while (p < end && !kEscape.special[static_cast<unsigned char>(*p)]) ++p;
    // Plain characters are appended as one run rather than one at a time.
    if (p > run) out.append(run, p - run);
    if (p >= end) break;
    auto c = static_cast<unsigned char>(*p);
    switch (c) {
      case '"': out.append("\\\"", 2); ++p; continue;
      case '\\': out.append("\\\\", 2); ++p; continue;
      case '\b': out.append("\\b", 2); ++p; continue;
      case '\t': out.append("\\t", 2); ++p; continue;
      case '\n': out.append("\\n", 2); ++p; continue;
      case '\f': out.append("\\f", 2); ++p; continue;
      case '\r': out.append("\\r", 2); ++p; continue;
      default: break;
    }
    // Raw mode copies the byte without decoding it, so multi-byte characters pass through one byte
    // per turn and malformed UTF-8 stays as it was.
    if (raw) {
      out += char(c);
      ++p;
      continue;
    }
    std::uint32_t cp;
    p += DecodeUtf8(p, end, cp);
    if (cp >= 0x10000) {
      // Splits a character above U+FFFF into a surrogate pair. U+1F600 leaves 0xF600; its upper
      // bits 0x3D give d83d and its low ten bits 0x200 give de00.
      cp -= 0x10000;
      AppendU(out, 0xD800 + (cp >> 10));
      AppendU(out, 0xDC00 + (cp & 0x3FF));
    } else {
      AppendU(out, cp);
    }
  }
  out += '"';
}

void AppendDouble(std::string& out, double d) {
  if (!std::isfinite(d)) {
    out.append("null", 4);
    return;
  }
  char buf[64];
  // The scientific form gives Layout a single shape to take apart: one digit, an optional fraction
  // and an exponent.
  auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  Layout(out, buf, r.ptr);
}

void AppendFloat(std::string& out, float f) {
  if (!std::isfinite(f)) {
    out.append("null", 4);
    return;
  }
  char buf[64];
  // The float overload is needed for short output: 0.1f gives 0.1 here, while widening it to
  // double first would give 0.10000000149011612.
  auto r = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::scientific);
  Layout(out, buf, r.ptr);
}

void AppendInt(std::string& out, std::int64_t v) {
  char buf[24];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr - buf);
}

void AppendUInt(std::string& out, std::uint64_t v) {
  char buf[24];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr - buf);
}

void ReadStringBody(const char*& pos, const char* end, std::string& out) {
  const char* p = pos;  // a local pointer: chars written to `out` could alias `pos`
  // Writes the local position back to the caller on every way out, including the early returns and
  // a throw from a bad escape.
  struct Store {
    const char*& to;
    const char*& from;
    ~Store() { to = from; }
  } store{pos, p};
  while (p < end) {
    const char* run = p;
#ifdef __SSE2__
    // Plain ASCII runs sixteen bytes at a time: stop at a quote, a backslash or a byte from 0x80 up.
    while (end - p >= 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      __m128i stop = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
      // movemask collects the top bit of each byte. Taken from the comparison it marks quotes and
      // backslashes; taken from v itself it marks bytes from 0x80 up.
      unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stop) | _mm_movemask_epi8(v));
      if (mask) {
        // The lowest set bit is the first stopping byte: a mask of 0x0008 moves p on by 3. The
        // mask must not be zero here, as __builtin_ctz is undefined for it.
        p += __builtin_ctz(mask);
        break;
      }
      p += 16;
    }
#endif
    while (p < end && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) < 0x80) ++p;
    // By now the byte loop has also covered the tail of fewer than sixteen bytes, or the whole run
    // where SSE2 is not available.
    if (p > run) out.append(run, p - run);
    if (p >= end) return;
    char c = *p;
    if (c == '"') {
      ++p;
      return;
    }
    if (c != '\\') {
      // A run of valid non-ASCII characters is copied whole; an invalid byte becomes U+FFFD.
      const char* wide = p;
      std::uint32_t cp;
      std::size_t n;
      while (p < end && static_cast<unsigned char>(*p) >= 0x80 && ((n = DecodeUtf8(p, end, cp)) > 1 || cp != 0xFFFD)) p += n;
      // p has not moved only when the very first byte was invalid. Stepping over that one byte
      // guarantees progress and gives one U+FFFD per bad byte.
      if (p > wide) {
        out.append(wide, static_cast<std::size_t>(p - wide));
      } else {
        out.append("\xEF\xBF\xBD", 3);
        ++p;
      }
      continue;
    }
    ++p;
    if (p >= end) return;
    char e = *p++;
    switch (e) {
      case '"': case '\\': case '/': out += e; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        auto hex4 = [&](const char* q) -> int {
          // Checked before any digit is read, so the loop below and the error text stay inside the
          // input.
          if (end - q < 4) throw JsonTextError("JSON text ends inside a \\u escape");
          int v = 0;
          for (int k = 0; k < 4; ++k) {
            int h = HexValue(q[k]);
            if (h < 0) throw JsonTextError("invalid \\u escape: " + std::string(q, 4));
            v = v * 16 + h;
          }
          return v;
        };
        std::uint32_t unit = static_cast<std::uint32_t>(hex4(p));
        p += 4;
        // A high surrogate followed by an escaped low one is one character.
        if (unit >= 0xD800 && unit < 0xDC00 && end - p >= 6 && p[0] == '\\' && p[1] == 'u') {
          std::uint32_t low = static_cast<std::uint32_t>(hex4(p + 2));
          if (low >= 0xDC00 && low <= 0xDFFF) {
            p += 6;
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            break;
          }
        }
        AppendUtf8(out, unit);
        break;
      }
      default: break;  // an unknown escape gives nothing
    }
  }
}

// Only the output that matches the returned kind is meaningful: for "12.5" the integer attempt
// stores 12 in i before the word is found to be a float.
NumberKind ParseNumber(std::string_view word, std::int64_t& i, double& d) {
  const char* b = word.data();
  const char* e = b + word.size();
  if (b == e) return NumberKind::Invalid;
  auto ri = std::from_chars(b, e, i);
  // An integer beyond 64 bits, such as 9223372036854775808, fails here and is read as a double
  // instead.
  if (ri.ec == std::errc() && ri.ptr == e) return NumberKind::Integer;
  return ParseFloatWord(word, d);
}

NumberKind ParseFloatWord(std::string_view word, double& d) {
  const char* b = word.data();
  const char* e = b + word.size();
  if (b == e) return NumberKind::Invalid;
  // The decimal forms only: from_chars would also take "inf" and "nan".
  const char* first = *b == '-' ? b + 1 : b;
  // After an optional minus the word must start with a digit or a point, so "-Infinity" and "+5"
  // are refused while "-.5" passes.
  if (first == e || !((*first >= '0' && *first <= '9') || *first == '.')) return NumberKind::Invalid;
  auto r = std::from_chars(b, e, d);
  if (r.ptr != e) return NumberKind::Invalid;
  if (r.ec == std::errc::result_out_of_range) {
    // Beyond the double range: an infinity, or zero for a large negative exponent.
    const char* x = b;
    while (x < e && *x != 'e' && *x != 'E') ++x;
    bool tiny = x + 1 < e && x[1] == '-';
    d = tiny ? 0.0 : HUGE_VAL;
    if (*b == '-') d = -d;
  } else if (r.ec != std::errc()) {
    return NumberKind::Invalid;
  }
  return NumberKind::Float;
}

// Needs p < end. The result is a byte count, so a caller can advance p by it directly.
std::size_t SpaceLength(const char* p, const char* end) {
  auto c = static_cast<unsigned char>(*p);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  if (c < 0x80) return 0;
  // Bytes past the end read as 0, which matches none of the patterns below, so a truncated
  // character is not taken for white space.
  auto at = [&](std::ptrdiff_t k) { return p + k < end ? static_cast<unsigned char>(p[k]) : 0; };
  if (c == 0xC2 && (at(1) == 0x85 || at(1) == 0xA0)) return 2;
  if (c == 0xE1 && at(1) == 0x9A && at(2) == 0x80) return 3;
  // These are U+2000 to U+200A, U+2028, U+2029 and U+202F, which share their first two bytes.
  if (c == 0xE2 && at(1) == 0x80 && ((at(2) >= 0x80 && at(2) <= 0x8A) || at(2) == 0xA8 || at(2) == 0xA9 || at(2) == 0xAF))
    return 3;
  if (c == 0xE2 && at(1) == 0x81 && at(2) == 0x9F) return 3;
  if (c == 0xE3 && at(1) == 0x80 && at(2) == 0x80) return 3;
  return 0;
}

}  // namespace Engine::Reflection::JsonText
