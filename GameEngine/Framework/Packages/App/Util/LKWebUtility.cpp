// URL form encoding.
#include "GameEngine/Framework/Packages/App/Util/LKWebUtility.h"

#include <stdexcept>

namespace Lumeko::App::Util {

// Bytes from 0x80 up fail each range test whether char is signed or not, so UTF-8 sequences get
// escaped byte by byte. A space is refused here too, so Encode has to test for it separately.
bool LKWebUtility::IsUrlSafeChar(char ch) {
  if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return true;
  switch (ch) {
    case '-': case '_': case '.': case '!': case '*': case '(': case ')': return true;
    default: return false;
  }
}

int LKWebUtility::HexToInt(char h) {
  if (h >= '0' && h <= '9') return h - '0';
  if (h >= 'a' && h <= 'f') return h - 'a' + 10;
  if (h >= 'A' && h <= 'F') return h - 'A' + 10;
  return -1;
}

// Needs n in 0 to 15: 9 gives '9' and 10 gives 'A'. Encode masks with 0xF to stay in that range.
char LKWebUtility::IntToHex(int n) { return static_cast<char>(n <= 9 ? n + '0' : n - 10 + 'A'); }

// Needs a code point in 0x10000 to 0x10FFFF; a smaller one wraps in the unsigned subtraction. For
// 0x1F600 the difference is 0xF600, which splits into 0x3D and 0x200, giving the pair 0xD83D,
// 0xDE00.
void LKWebUtility::ConvertSmpToUtf16(std::uint32_t smpChar, char16_t& leadingSurrogate, char16_t& trailingSurrogate) {
  std::uint32_t utf32 = smpChar - UNICODE_PLANE01_START;
  leadingSurrogate = static_cast<char16_t>(utf32 / 0x400 + HIGH_SURROGATE_START);
  trailingSurrogate = static_cast<char16_t>(utf32 % 0x400 + LOW_SURROGATE_START);
}

bool LKWebUtility::ValidateUrlEncodingParameters(const std::vector<std::uint8_t>* bytes, int offset, int count) {
  // Absent bytes with a zero count mean "nothing to encode", so this must come before the throw.
  // The offset is not looked at in that case.
  if (!bytes && count == 0) return false;
  if (!bytes) throw std::invalid_argument("bytes");
  if (offset < 0 || static_cast<std::size_t>(offset) > bytes->size()) throw std::out_of_range("offset");
  // The sum is taken in size_t because offset + count could overflow an int. The sign test goes
  // first, since a negative count would turn into a huge size.
  if (count < 0 || static_cast<std::size_t>(offset) + static_cast<std::size_t>(count) > bytes->size())
    throw std::out_of_range("count");
  return true;
}

std::vector<std::uint8_t> LKWebUtility::Encode(const std::uint8_t* bytes, int offset, int count) {
  int spaces = 0, unsafe = 0;
  for (int i = 0; i < count; ++i) {
    char ch = static_cast<char>(bytes[offset + i]);
    if (ch == ' ') ++spaces;
    else if (!IsUrlSafeChar(ch)) ++unsafe;
  }
  // With nothing to change, the result is a plain copy of the range.
  if (!spaces && !unsafe) return std::vector<std::uint8_t>(bytes + offset, bytes + offset + count);
  std::vector<std::uint8_t> out;
  // An escaped byte grows from one to three, while a space stays one. "a b&" has 4 bytes, one of
  // them unsafe, so 6 are reserved for "a+b%26".
  out.reserve(static_cast<std::size_t>(count + unsafe * 2));
  for (int i = 0; i < count; ++i) {
    std::uint8_t b = bytes[offset + i];
    char ch = static_cast<char>(b);
    if (IsUrlSafeChar(ch)) {
      out.push_back(b);
    } else if (ch == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      // The high half goes first: 0xE4 becomes "%E4".
      out.push_back(static_cast<std::uint8_t>(IntToHex((b >> 4) & 0xF)));
      out.push_back(static_cast<std::uint8_t>(IntToHex(b & 0xF)));
    }
  }
  return out;
}

std::string LKWebUtility::UrlEncode(std::string_view value) {
  auto out = Encode(reinterpret_cast<const std::uint8_t*>(value.data()), 0, static_cast<int>(value.size()));
  return std::string(out.begin(), out.end());
}

std::optional<std::string> LKWebUtility::UrlEncode(const std::string* value) {
  if (!value) return std::nullopt;
  return UrlEncode(std::string_view(*value));
}

std::vector<std::uint8_t> LKWebUtility::UrlEncodeToBytes(const std::vector<std::uint8_t>* bytes, int offset, int count) {
  // A false result occurs just for absent bytes, so the dereference below is not reached with
  // null.
  if (!ValidateUrlEncodingParameters(bytes, offset, count)) return {};
  return Encode(bytes->data(), offset, count);
}

}  // namespace Lumeko::App::Util
