// The lenient JSON reader over UTF-8 text.
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonParser.h"

#include <stdexcept>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonExceptions.h"
#include "Platform/Reflection/JsonText.h"

namespace Lumeko {

namespace JsonText = Engine::Reflection::JsonText;

namespace {

struct BreakTable {
  bool ascii[256];
  constexpr BreakTable() : ascii() {
    for (char c : {'{', '}', '[', ']', ',', ':', '"', ' ', '\t', '\n', '\v', '\f', '\r'}) ascii[static_cast<unsigned char>(c)] = true;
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

void LKJsonParser::EatWhitespace() {
  while (true) {
    if (p_ >= end_) FailEnd();
    std::size_t n = JsonText::SpaceLength(p_, end_);
    if (!n) return;
    p_ += n;
    if (p_ >= end_) return;
  }
}

std::string_view LKJsonParser::NextWord() {
  const char* start = p_;
  while (p_ < end_) {
    auto c = static_cast<unsigned char>(*p_);
    if (c < 0x80) {
      if (kBreaks.ascii[c]) break;
      ++p_;
    } else {
      if (JsonText::SpaceLength(p_, end_)) break;
      std::uint32_t cp;
      p_ += JsonText::DecodeUtf8(p_, end_, cp);
    }
  }
  return {start, static_cast<std::size_t>(p_ - start)};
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

LKJsonObject LKJsonParser::ParseObject() {
  if (++depth_ > kMaxDepth)
    throw LKJsonDeserializeException(std::make_exception_ptr(std::length_error("JSON nested deeper than 512 levels")));
  LKJsonMap map;
  ++p_;  // the opening brace
  while (true) {
    TOKEN t = NextToken();
    if (t == TOKEN::COMMA) continue;
    if (t == TOKEN::NONE) {
      --depth_;
      return AbsentValue();
    }
    if (t == TOKEN::CURLY_CLOSE) {
      --depth_;
      return Wrap(LKJsonObject(std::move(map)));
    }
    std::string key = ParseString();
    if (NextToken() != TOKEN::COLON) {
      --depth_;
      return AbsentValue();
    }
    ++p_;  // the colon
    map.Set(std::move(key), ParseByToken(NextToken()));
  }
}

LKJsonObject LKJsonParser::ParseArray() {
  if (++depth_ > kMaxDepth)
    throw LKJsonDeserializeException(std::make_exception_ptr(std::length_error("JSON nested deeper than 512 levels")));
  LKJsonList list;
  ++p_;  // the opening bracket
  while (true) {
    TOKEN t = NextToken();
    if (t == TOKEN::COMMA) continue;
    if (t == TOKEN::NONE || t == TOKEN::COLON) {  // a colon is never consumed here: end as absent
      --depth_;
      return AbsentValue();
    }
    if (t == TOKEN::SQUARED_CLOSE) {
      --depth_;
      return Wrap(LKJsonObject(std::move(list)));
    }
    list.push_back(ParseByToken(t));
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
