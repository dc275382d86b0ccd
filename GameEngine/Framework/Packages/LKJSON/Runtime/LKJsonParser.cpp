// The lenient JSON reader over UTF-8 text.
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonParser.h"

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
  constexpr BreakTable() : ascii(), space() {
    for (char c : {'{', '}', '[', ']', ',', ':', '"', ' ', '\t', '\n', '\v', '\f', '\r'}) ascii[static_cast<unsigned char>(c)] = true;
    for (char c : {' ', '\t', '\n', '\v', '\f', '\r'}) space[static_cast<unsigned char>(c)] = true;
  }
};
constexpr BreakTable kBreaks;

}  // namespace

LKJsonParser::LKJsonParser(std::string_view json, bool noWrapper, LKJsonOptionsPtr options)
    : p_(json.data()), end_(json.data() + json.size()), noWrapper_(noWrapper), options_(noWrapper ? nullptr : std::move(options)) {}

LKJsonObject LKJsonParser::Parse(std::string_view json, bool noWrapper, LKJsonOptionsPtr options) {
  LKJsonParser parser(json, noWrapper, std::move(options));
  try {
    return parser.ParseValue();
  } catch (const JsonText::JsonTextError&) {
    throw LKJsonDeserializeException(std::current_exception());
  }
}

void LKJsonParser::FailEnd() const {
  throw LKJsonDeserializeException(std::make_exception_ptr(std::out_of_range("JSON text ended where a value was expected")));
}

// Both loops work on a local pointer: a char read may alias the member, which would reload it each step.
void LKJsonParser::EatWhitespace() {
  const char* p = p_;
  const char* const end = end_;
  if (p >= end) FailEnd();
  if (static_cast<unsigned char>(*p) < 0x80 && !kBreaks.space[static_cast<unsigned char>(*p)]) return;
  while (true) {
    if (p >= end) {
      p_ = p;
      FailEnd();
    }
#ifdef __SSE2__
    // Indented text: skip ASCII white space sixteen bytes at a time.
    while (end - p >= 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      __m128i ws = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
                                _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))));
      unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(ws)) & 0xFFFFu;
      if (other) {
        p += __builtin_ctz(other);
        break;
      }
      p += 16;
    }
    if (p >= end) break;
#endif
    auto c = static_cast<unsigned char>(*p);
    std::size_t n = c < 0x80 ? kBreaks.space[c] : JsonText::SpaceLength(p, end);
    if (!n) break;
    p += n;
    if (p >= end) break;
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

LKJsonParser::TOKEN LKJsonParser::NextToken() {
  EatWhitespace();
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
    default: break;
  }
  std::string_view w = NextWord();
  if (w == "false") return TOKEN::FALSE;
  if (w == "true") return TOKEN::TRUE;
  if (w == "null") return TOKEN::NULL_;
  return TOKEN::NONE;
}

LKJsonObject LKJsonParser::Wrap(LKJsonObject item) const {
  if (options_) item.options_ = options_;
  return item;
}

LKJsonObject LKJsonParser::ParseByToken(TOKEN t) {
  switch (t) {
    case TOKEN::CURLY_OPEN: return ParseObject();
    case TOKEN::SQUARED_OPEN: return ParseArray();
    case TOKEN::STRING: return Wrap(LKJsonObject(ParseString()));
    case TOKEN::NUMBER: return ParseNumber();
    case TOKEN::TRUE: return Wrap(LKJsonObject(true));
    case TOKEN::FALSE: return Wrap(LKJsonObject(false));
    case TOKEN::NULL_: return Wrap(LKJsonObject());
    default: return AbsentValue();
  }
}

// Members and elements collect on the parser's stacks and move into containers of the exact size at
// the closing bracket, so a container is allocated once.
LKJsonObject LKJsonParser::ParseObject() {
  if (++depth_ > kMaxDepth)
    throw LKJsonDeserializeException(std::make_exception_ptr(std::length_error("JSON nested deeper than 512 levels")));
  const std::size_t base = entries_.size();
  ++p_;  // the opening brace
  while (true) {
    TOKEN t = NextToken();
    if (t == TOKEN::COMMA) continue;
    if (t == TOKEN::NONE) {
      --depth_;
      entries_.resize(base);
      return AbsentValue();
    }
    if (t == TOKEN::CURLY_CLOSE) {
      --depth_;
      LKJsonMap map;
      map.reserve(entries_.size() - base);
      for (std::size_t i = base; i < entries_.size(); ++i) map.Set(std::move(entries_[i].key), std::move(entries_[i].value));
      entries_.resize(base);
      return Wrap(LKJsonObject(std::move(map)));
    }
    std::string key = ParseString();
    if (NextToken() != TOKEN::COLON) {
      --depth_;
      entries_.resize(base);
      return AbsentValue();
    }
    ++p_;  // the colon
    LKJsonObject value = ParseByToken(NextToken());
    entries_.push_back(LKJsonMap::Entry{std::move(key), std::move(value)});
  }
}

LKJsonObject LKJsonParser::ParseArray() {
  if (++depth_ > kMaxDepth)
    throw LKJsonDeserializeException(std::make_exception_ptr(std::length_error("JSON nested deeper than 512 levels")));
  const std::size_t base = values_.size();
  ++p_;  // the opening bracket
  while (true) {
    TOKEN t = NextToken();
    if (t == TOKEN::COMMA) continue;
    if (t == TOKEN::NONE || t == TOKEN::COLON) {  // a colon is never consumed here: end as absent
      --depth_;
      values_.resize(base);
      return AbsentValue();
    }
    if (t == TOKEN::SQUARED_CLOSE) {
      --depth_;
      LKJsonList list(std::make_move_iterator(values_.begin() + static_cast<std::ptrdiff_t>(base)),
                      std::make_move_iterator(values_.end()));
      values_.resize(base);
      return Wrap(LKJsonObject(std::move(list)));
    }
    LKJsonObject v = ParseByToken(t);
    values_.push_back(std::move(v));
  }
}

std::string LKJsonParser::ParseString() {
  if (p_ >= end_) FailEnd();
  ++p_;  // the opening quote, whatever character stands there
  if (p_ < end_ && static_cast<unsigned char>(p_[-1]) >= 0x80) {
    // A non-ASCII character taken as the quote is consumed whole.
    --p_;
    std::uint32_t cp;
    p_ += JsonText::DecodeUtf8(p_, end_, cp);
  }
  std::string s;
  JsonText::ReadStringBody(p_, end_, s);
  return s;
}

LKJsonObject LKJsonParser::ParseNumber() {
  std::string_view w = NextWord();
  std::int64_t i = 0;
  double d = 0;
  switch (JsonText::ParseNumber(w, i, d)) {
    case JsonText::NumberKind::Integer: return Wrap(LKJsonObject(i));
    case JsonText::NumberKind::Float: return Wrap(LKJsonObject(d));
    default:
      if (w.find('.') != std::string_view::npos) return Wrap(LKJsonObject(0.0));
      return Wrap(LKJsonObject(std::int64_t(0)));
  }
}

}  // namespace Lumeko
