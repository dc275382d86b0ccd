// JSON text primitives shared by the record mapping here and the LKJSON library: string escapes,
// number forms, UTF-8 handling and white space. Locale-free.
//
// Text is UTF-8, where a lone UTF-16 surrogate is kept as its three-byte form (generalized UTF-8), so
// "\ud800" survives a read and a write. Invalid UTF-8 read from JSON text becomes U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Engine::Reflection::JsonText {

// A malformed "\u" escape or input that ends inside one.
class JsonTextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Appends `s` quoted: \b \t \n \f \r \" \\ escaped; any other character outside U+0020..U+007E as
// lower-case "\u" escapes, one per UTF-16 unit. With `raw`, those other characters are copied as they are.
void AppendString(std::string& out, std::string_view s, bool raw = false);
// Shortest text that reads back to the same value, always holding a "." ("1.0", "0.25", "1.0e+20",
// "1.5e-07"); NaN and the infinities are written as null.
void AppendDouble(std::string& out, double d);
void AppendFloat(std::string& out, float f);
void AppendInt(std::string& out, std::int64_t v);
void AppendUInt(std::string& out, std::uint64_t v);

// Reads a string's body from `p` (just after the opening quote) up to and including the closing quote,
// or to `end` when there is none. Escapes: \" \\ \/ \b \f \n \r \t and \uXXXX; any other escape is
// dropped; a backslash at the very end stops. Fails with JsonTextError on a malformed \u escape.
void ReadStringBody(const char*& p, const char* end, std::string& out);

enum class NumberKind { Invalid, Integer, Float };
// A number word: with a "." it is a float; without one, a 64-bit integer, or a float when it has an
// exponent or lies beyond the 64-bit range. Anything else (trailing letters, "-Infinity") is Invalid.
NumberKind ParseNumber(std::string_view word, std::int64_t& i, double& d);
// The float half of ParseNumber, for a word already known to be no integer (it holds a "." or an
// exponent): Float or Invalid.
NumberKind ParseFloatWord(std::string_view word, double& d);

// Length of the white-space character at p (ASCII or Unicode: space separators, line and paragraph
// separators, U+0085), or 0 when p holds none.
std::size_t SpaceLength(const char* p, const char* end);

// Decodes one generalized UTF-8 character at p; returns its length (at least 1) and the code point,
// U+FFFD for an invalid sequence.
std::size_t DecodeUtf8(const char* p, const char* end, std::uint32_t& cp);
void AppendUtf8(std::string& out, std::uint32_t cp);

}  // namespace Engine::Reflection::JsonText
