// URL form encoding of texts and bytes, for query strings and form bodies.
//
// Letters, digits and - _ . ! * ( ) stay as they are, a space becomes "+", every other byte (all from
// 0x80 up) becomes "%" and two upper-case hex digits. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Lumeko::App::Util {

class LKWebUtility {
 public:
  static constexpr char16_t HIGH_SURROGATE_START = 0xD800;
  static constexpr char16_t LOW_SURROGATE_START = 0xDC00;
  static constexpr char16_t LOW_SURROGATE_END = 0xDFFF;
  static constexpr std::int32_t UNICODE_PLANE00_END = 0xFFFF;
  static constexpr std::int32_t UNICODE_PLANE01_START = 0x10000;
  static constexpr std::int32_t UNICODE_PLANE16_END = 0x10FFFF;
  static constexpr std::int32_t UnicodeReplacementChar = 0xFFFD;

  static std::string UrlEncode(std::string_view value);
  // Nothing for an absent text.
  static std::optional<std::string> UrlEncode(const std::string* value);
  // The encoding of bytes[offset, offset+count), always a new array. std::invalid_argument for absent
  // bytes with a non-zero count; std::out_of_range for a range outside the array.
  static std::vector<std::uint8_t> UrlEncodeToBytes(const std::vector<std::uint8_t>* bytes, int offset, int count);

 private:
  static constexpr char _htmlEntityEndingChars[2] = {';', '&'};
  static bool ValidateUrlEncodingParameters(const std::vector<std::uint8_t>* bytes, int offset, int count);
  static bool IsUrlSafeChar(char ch);
  static int HexToInt(char h);
  static char IntToHex(int n);
  static void ConvertSmpToUtf16(std::uint32_t smpChar, char16_t& leadingSurrogate, char16_t& trailingSurrogate);
  static std::vector<std::uint8_t> Encode(const std::uint8_t* bytes, int offset, int count);
};

}  // namespace Lumeko::App::Util
