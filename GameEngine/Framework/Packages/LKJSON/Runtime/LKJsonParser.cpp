// The lenient JSON reader over UTF-8 text.
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonParser.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <iterator>
#include <stdexcept>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonExceptions.h"
#include "Platform/Reflection/JsonText.h"

namespace Lumeko {

namespace JsonText = Engine::Reflection::JsonText;

namespace {

struct BreakTable {
  bool ascii[256];
  bool space[256];
  bool number[256];
  constexpr BreakTable() : ascii(), space(), number() {
    for (char c : {'{', '}', '[', ']', ',', ':', '"', ' ', '\t', '\n', '\v', '\f', '\r'}) ascii[static_cast<unsigned char>(c)] = true;
    for (char c : {' ', '\t', '\n', '\v', '\f', '\r'}) space[static_cast<unsigned char>(c)] = true;
    for (char c : {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '.', 'e', 'E', '+', '-'}) number[static_cast<unsigned char>(c)] = true;
  }
};
constexpr BreakTable kBreaks;

// True where a word ends: the end of the text or an ASCII separator (a Unicode space is left to the
// general word reader).
inline bool WordEnds(const char* p, const char* end) {
  return p == end || (static_cast<unsigned char>(*p) < 0x80 && kBreaks.ascii[static_cast<unsigned char>(*p)]);
}

// Length of the valid UTF-8 character at p, or 0 when the byte there is not the start of one.
inline std::size_t ValidUtf8Length(const char* p, const char* end) {
  auto b0 = static_cast<unsigned char>(p[0]);
  auto cont = [&](std::ptrdiff_t i) { return p + i < end && (static_cast<unsigned char>(p[i]) & 0xC0) == 0x80; };
  if (b0 >= 0xC2 && b0 <= 0xDF) return cont(1) ? 2 : 0;
  if (b0 >= 0xE1 && b0 <= 0xEF) return cont(1) && cont(2) ? 3 : 0;  // surrogates kept: generalized UTF-8
  std::uint32_t cp;
  std::size_t n = JsonText::DecodeUtf8(p, end, cp);
  return n > 1 ? n : 0;
}

}  // namespace

LKJsonParser::LKJsonParser(std::string_view json, bool noWrapper, LKJsonOptionsPtr options)
    : p_(json.data()), end_(json.data() + json.size()), noWrapper_(noWrapper), options_(noWrapper ? nullptr : std::move(options)) {
  // Room for common nesting without regrowing the stack (regrowing moves every element on it).
  if (json.size() > 4096) {
    values_.reserve(256);
  }
}

LKJsonObject LKJsonParser::Parse(std::string_view json, bool noWrapper, LKJsonOptionsPtr options) {
  LKJsonParser parser(json, noWrapper, std::move(options));
  try {
    LKJsonObject out;
    parser.ReadValue(parser.NextToken(), out);
    return out;
  } catch (const JsonText::JsonTextError&) {
    throw LKJsonDeserializeException(std::current_exception());
  }
}

void LKJsonParser::FailEnd() const {
  throw LKJsonDeserializeException(std::make_exception_ptr(std::out_of_range("JSON text ended where a value was expected")));
}

void LKJsonParser::Enter() {
  if (++depth_ > kMaxDepth)
    throw LKJsonDeserializeException(std::make_exception_ptr(std::length_error("JSON nested deeper than 512 levels")));
}

void LKJsonParser::SetAbsent(LKJsonObject& out) const {
  if (!noWrapper_) out.v_ = LKJsonObject::AbsentTag{};
}

#ifdef __SSE2__
namespace {
// Bits of the bytes that are ASCII white space (space and U+0009..U+000D).
inline unsigned SpaceBits(__m128i v) {
  __m128i t = _mm_sub_epi8(v, _mm_set1_epi8(0x09));
  __m128i ws = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(4)), t));
  return static_cast<unsigned>(_mm_movemask_epi8(ws));
}
// Skips the ASCII white space of the 32 bytes at p: true, with p at the token, when the run ends there
// at a byte below 0x80 (a byte from 0x80 up is told by its sign bit, without reading it again).
inline bool SkipSpaces32(const char*& p) {
  __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  unsigned other = ~(SpaceBits(a) | (SpaceBits(b) << 16));
  if (!other) return false;
  const unsigned at = static_cast<unsigned>(__builtin_ctz(other));
  const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(a)) | (static_cast<unsigned>(_mm_movemask_epi8(b)) << 16);
  if ((high >> at) & 1u) return false;
  p += at;
  return true;
}
}  // namespace
#endif

// Most tokens follow no white space or start right after it: only those pay for the skip, and a run
// shorter than 32 bytes (one line's indent) is skipped here without a call.
inline void LKJsonParser::EatWhitespace() {
  if (p_ >= end_) FailEnd();
  auto c = static_cast<unsigned char>(*p_);
  if (c > ' ' && c < 0x80) return;
  // One space between a colon and its value.
  if (c == ' ' && end_ - p_ > 1) {
    auto d = static_cast<unsigned char>(p_[1]);
    if (d > ' ' && d < 0x80) {
      ++p_;
      return;
    }
  }
#ifdef __SSE2__
  if (end_ - p_ >= 32) {
    const char* p = p_;
    if (SkipSpaces32(p)) {
      p_ = p;
      return;
    }
  }
#endif
  EatWhitespaceSlow();
}

// Long runs, Unicode white space and the text's end. Works on a local pointer: a char read may alias
// the member, which would reload it each step.
void LKJsonParser::EatWhitespaceSlow() {
  const char* p = p_;
  const char* const end = end_;
  while (true) {
#ifdef __SSE2__
    while (end - p >= 32) {
      __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
      unsigned other = ~(SpaceBits(a) | (SpaceBits(b) << 16));
      if (other) {
        const unsigned at = static_cast<unsigned>(__builtin_ctz(other));
        const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(a)) | (static_cast<unsigned>(_mm_movemask_epi8(b)) << 16);
        p += at;
        if (!((high >> at) & 1u)) {
          p_ = p;
          return;
        }
        goto decode;
      }
      p += 32;
    }
#endif
    // The last bytes, and the text's end.
    while (p < end && static_cast<unsigned char>(*p) < 0x80 && kBreaks.space[static_cast<unsigned char>(*p)]) ++p;
    if (p >= end || static_cast<unsigned char>(*p) < 0x80) break;
#ifdef __SSE2__
  decode:
#endif
    {
      const std::size_t n = JsonText::SpaceLength(p, end);
      if (!n) break;
      p += n;
    }
  }
  p_ = p;
}

std::string_view LKJsonParser::NextWord() {
  const char* start = p_;
  const char* p = p_;
  const char* const end = end_;
  while (p < end) {
    auto c = static_cast<unsigned char>(*p);
    if (c < 0x80) {
      if (kBreaks.ascii[c]) break;
      ++p;
    } else {
      if (JsonText::SpaceLength(p, end)) break;
      std::uint32_t cp;
      p += JsonText::DecodeUtf8(p, end, cp);
    }
  }
  p_ = p;
  return {start, static_cast<std::size_t>(p - start)};
}

inline LKJsonParser::TOKEN LKJsonParser::NextToken() {
  EatWhitespace();
  return TokenHere();
}

inline LKJsonParser::TOKEN LKJsonParser::TokenHere() {
  if (p_ >= end_) return TOKEN::NONE;
  switch (*p_) {
    case '"': return TOKEN::STRING;
    case ',': ++p_; return TOKEN::COMMA;
    case '-': case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
      return TOKEN::NUMBER;
    case ':': return TOKEN::COLON;
    case '[': return TOKEN::SQUARED_OPEN;
    case ']': ++p_; return TOKEN::SQUARED_CLOSE;
    case '{': return TOKEN::CURLY_OPEN;
    case '}': ++p_; return TOKEN::CURLY_CLOSE;
    case 't':
      if (end_ - p_ >= 4 && std::memcmp(p_, "true", 4) == 0 && WordEnds(p_ + 4, end_)) {
        p_ += 4;
        return TOKEN::TRUE;
      }
      break;
    case 'f':
      if (end_ - p_ >= 5 && std::memcmp(p_, "false", 5) == 0 && WordEnds(p_ + 5, end_)) {
        p_ += 5;
        return TOKEN::FALSE;
      }
      break;
    case 'n':
      if (end_ - p_ >= 4 && std::memcmp(p_, "null", 4) == 0 && WordEnds(p_ + 4, end_)) {
        p_ += 4;
        return TOKEN::NULL_;
      }
      break;
    default: break;
  }
  // Any other word (and the three above when a Unicode space or more letters follow) is read whole.
  std::string_view w = NextWord();
  if (w == "false") return TOKEN::FALSE;
  if (w == "true") return TOKEN::TRUE;
  if (w == "null") return TOKEN::NULL_;
  return TOKEN::NONE;
}

// Values are read straight into their slot (a member in its map or an element on the parser's stack).
// A container is read into a local first and its slot fetched afterwards: reading it grows the stack,
// which may move the slot.
void LKJsonParser::ReadTextOrNumber(LKJsonObject& value) {
  if (*p_ == '"') {
    ReadString([&](const char* b, const char* e) -> std::string& { return value.v_.emplace<std::string>(b, e); });
  } else {
    std::int64_t i;
    double d;
    if (ReadNumber(i, d)) value.v_.emplace<double>(d);
    else value.v_.emplace<std::int64_t>(i);
  }
  Wrap(value);
}

void LKJsonParser::ReadValue(TOKEN t, LKJsonObject& out) {
  switch (t) {
    case TOKEN::CURLY_OPEN:
    case TOKEN::SQUARED_OPEN: return ReadContainer(t, [&]() -> LKJsonObject& { return out; });
    case TOKEN::STRING:
      ReadString([&](const char* b, const char* e) -> std::string& { return out.v_.emplace<std::string>(b, e); });
      break;
    case TOKEN::NUMBER: {
      std::int64_t i;
      double d;
      if (ReadNumber(i, d)) out.v_.emplace<double>(d);
      else out.v_.emplace<std::int64_t>(i);
      break;
    }
    case TOKEN::TRUE: out.v_.emplace<bool>(true); break;
    case TOKEN::FALSE: out.v_.emplace<bool>(false); break;
    case TOKEN::NULL_: break;
    default: return SetAbsent(out);
  }
  Wrap(out);
}

template <class Slot> void LKJsonParser::ReadContainer(TOKEN t, Slot slot) {
  if (t == TOKEN::CURLY_OPEN) {
    LKJsonMap map;
    if (!ReadObject(map)) return SetAbsent(slot());
    slot().v_.template emplace<LKJsonMap>(std::move(map));
  } else {
    LKJsonList list;
    if (!ReadArray(list)) return SetAbsent(slot());
    slot().v_.template emplace<LKJsonList>(std::move(list));
  }
  Wrap(slot());
}

// Members are read straight into the map, sized from the last object read at the same place (the
// same depth and member position, the list's for an element: objects in a list mostly share one
// shape) and trimmed when that was far too big; the map is indexed once at the closing brace, and a repeated key (rare) takes the
// general path that keeps the first place.
bool LKJsonParser::ReadObject(LKJsonMap& out) {
  Enter();
  std::vector<LKJsonMap::Entry>& entries = out.entries_;
  std::uint32_t* const shape =
      depth_ < kShapeDepths && place_ < kShapePlaces ? &shapes_[depth_][place_] : nullptr;
  if (shape && *shape) entries.reserve(*shape);
  auto drop = [&] {
    --depth_;
    return false;
  };
  ++p_;  // the opening brace
  while (true) {
    EatWhitespace();
    TOKEN t = p_ < end_ && *p_ == '"' ? TOKEN::STRING : TokenHere();
    if (t == TOKEN::COMMA) continue;
    if (t == TOKEN::NONE) return drop();
    if (t == TOKEN::CURLY_CLOSE) break;
    // The member is built where it stays: its key read in place, its value set once read.
    const std::size_t at = entries.size();
    ReadString([&](const char* b, const char* e) -> std::string& {
#if defined(__cpp_aggregate_paren_init)
      return entries.emplace_back(std::string(b, e), LKJsonObject()).key;
#else
      return entries.emplace_back(LKJsonMap::Entry{std::string(b, e), {}}).key;
#endif
    });
    EatWhitespace();
    if (p_ >= end_ || *p_ != ':') {
      (void)TokenHere();  // whatever stands there is consumed like any token
      return drop();
    }
    ++p_;  // the colon
    EatWhitespace();
    // Texts and numbers first, without the token step.
    if (p_ < end_) {
      if (StartsTextOrNumber(*p_)) {
        ReadTextOrNumber(entries[at].value);
        continue;
      }
    }
    t = TokenHere();
    if (t == TOKEN::CURLY_OPEN || t == TOKEN::SQUARED_OPEN) {
      place_ = static_cast<std::uint32_t>(at);
      ReadContainer(t, [&]() -> LKJsonObject& { return entries[at].value; });
    } else {
      ReadValue(t, entries[at].value);
    }
  }
  --depth_;
  const std::size_t n = entries.size();
  if (shape) *shape = static_cast<std::uint32_t>(n);
  if (entries.capacity() - n > n / 4 + 1) entries.shrink_to_fit();
  if (!out.IndexUnique()) {
    std::vector<LKJsonMap::Entry> read = std::move(out.entries_);
    out = LKJsonMap();
    out.reserve(read.size());
    for (LKJsonMap::Entry& e : read) out.Set(std::move(e.key), std::move(e.value));
  }
  return true;
}

bool LKJsonParser::ReadArray(LKJsonList& out) {
  Enter();
  const std::size_t base = values_.size();
  const std::uint32_t place = place_;  // elements take the list's place: lists at other places differ
  ++p_;  // the opening bracket
  while (true) {
    EatWhitespace();
    // Texts and numbers first, without the token step.
    if (p_ < end_) {
      const char c = *p_;
      if (StartsTextOrNumber(c)) {
        ReadTextOrNumber(values_.emplace_back());
        continue;
      }
      if (c == ',') {
        ++p_;
        continue;
      }
    }
    TOKEN t = TokenHere();
    switch (t) {
      case TOKEN::COMMA: continue;
      case TOKEN::NONE:
      case TOKEN::COLON:  // a colon is never consumed here: end as absent
        --depth_;
        values_.Drop(base);
        return false;
      case TOKEN::SQUARED_CLOSE:
        --depth_;
        values_.MoveOut(base, out);
        return true;
      case TOKEN::CURLY_OPEN:
      case TOKEN::SQUARED_OPEN: {
        const std::size_t at = values_.size();
        values_.emplace_back(nullptr);
        place_ = place;
        ReadContainer(t, [&]() -> LKJsonObject& { return values_[at]; });
        break;
      }
      default: ReadValue(t, values_.emplace_back(nullptr)); break;
    }
  }
}

// Runs of plain characters (valid UTF-8 included) are taken whole; an escape or an invalid byte hands
// the rest of the string to the general reader.
template <class Make> void LKJsonParser::ReadString(Make make) {
  if (p_ >= end_) FailEnd();
  ++p_;  // the opening quote, whatever character stands there
  if (p_ < end_ && static_cast<unsigned char>(p_[-1]) >= 0x80) {
    // A non-ASCII character taken as the quote is consumed whole.
    --p_;
    std::uint32_t cp;
    p_ += JsonText::DecodeUtf8(p_, end_, cp);
  }
  const char* const start = p_;
  const char* p = p_;
  const char* const end = end_;
  while (true) {
#ifdef __SSE2__
    // Sixteen bytes at a time: stop at a quote, a backslash or a byte from 0x80 up.
    while (end - p >= 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      __m128i stop = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
      unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stop) | _mm_movemask_epi8(v));
      if (mask) {
        p += __builtin_ctz(mask);
        goto found;
      }
      p += 16;
    }
#endif
    while (p < end && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) < 0x80) ++p;
#ifdef __SSE2__
  found:
#endif
    if (p >= end) {
      p_ = end;
      make(start, end);
      return;
    }
    if (*p == '"') {
      p_ = p + 1;
      make(start, p);
      return;
    }
    if (*p != '\\') {
      // A run of non-ASCII text (most often whole words) before going back to the wide scan.
      std::size_t n;
      while ((n = ValidUtf8Length(p, end)) != 0) {
        p += n;
        if (p >= end || static_cast<unsigned char>(*p) < 0x80) break;
      }
      if (n) continue;
    }
    std::string& out = make(start, p);
    p_ = p;
    JsonText::ReadStringBody(p_, end_, out);
    return;
  }
}

// A plain integer word of up to 18 digits is converted in the same scan; any other word is found
// once and converted by the shared number rules.
bool LKJsonParser::ReadNumber(std::int64_t& i, double& d) {
  const char* const start = p_;
  const char* const end = end_;
  const char* q = start;
  const bool negative = *q == '-';
  if (negative) ++q;
  const char* const digits = q;
  std::uint64_t u = 0;
  // Eight digits at a time where eight bytes are left, then one at a time (wrapping past 19 digits is
  // harmless: longer words are converted from the text).
  while (end - q >= 8) {
    std::uint64_t w;
    std::memcpy(&w, q, 8);
    if ((w & 0xF0F0F0F0F0F0F0F0ull) != 0x3030303030303030ull ||
        ((w + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) != 0x3030303030303030ull)
      break;
    if constexpr (std::endian::native != std::endian::little) break;
    w = ((w & 0x0F0F0F0F0F0F0F0Full) * 2561) >> 8;
    w = ((w & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
    w = ((w & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32;
    u = u * 100000000 + w;
    q += 8;
  }
  while (q < end && static_cast<unsigned char>(*q - '0') < 10) u = u * 10 + static_cast<unsigned>(*q++ - '0');
  const auto nd = q - digits;
  if (nd > 0 && nd <= 18 && WordEnds(q, end)) {
    p_ = q;
    i = negative ? -static_cast<std::int64_t>(u) : static_cast<std::int64_t>(u);
    return false;
  }
  // A "." or an exponent right after the digits rules out an integer.
  const bool fraction = q < end && (*q == '.' || *q == 'e' || *q == 'E');
  if (fraction) {
    // No separator is part of a number, so a number that stops at one is the whole word.
    auto r = std::from_chars(start, end, d);
    if (r.ec == std::errc() && WordEnds(r.ptr, end)) {
      p_ = r.ptr;
      return true;
    }
  }
  while (q < end && kBreaks.number[static_cast<unsigned char>(*q)]) ++q;
  std::string_view w;
  if (WordEnds(q, end)) {
    p_ = q;
    w = std::string_view(start, static_cast<std::size_t>(q - start));
  } else {
    w = NextWord();
  }
  i = 0;
  d = 0;
  switch (fraction ? JsonText::ParseFloatWord(w, d) : JsonText::ParseNumber(w, i, d)) {
    case JsonText::NumberKind::Integer: return false;
    case JsonText::NumberKind::Float: return true;
    default:
      // An unreadable word reads as zero, a float one when it holds a ".".
      i = 0;
      d = 0.0;
      return w.find('.') != std::string_view::npos;
  }
}

}  // namespace Lumeko
