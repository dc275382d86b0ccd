// Fuzz target: the URL encodings of any text (the form encoding of LKWebUtility, the query and path
// escaping of Engine::Net::Uri) hold only their safe characters and escapes, and decode back to the text
// byte for byte; byte ranges fail only with the documented argument errors. Any text checked as an
// HTTP address answers without a crash.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "GameEngine/Framework/Packages/App/Util/LKWebUtility.h"
#include "Platform/Net/Uri.h"

namespace {

using Lumeko::App::Util::LKWebUtility;

void Check(bool condition) {
  if (!condition) std::abort();
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;  // the encoders write upper-case digits only
}

// What a server makes of the text: "%XX" is a byte, "+" a space when `plusIsSpace`; nothing else may
// stand outside `safe`.
std::string Decode(std::string_view encoded, bool plusIsSpace, bool (*safe)(unsigned char)) {
  std::string out;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    char c = encoded[i];
    if (c == '%') {
      Check(i + 2 < encoded.size() && Hex(encoded[i + 1]) >= 0 && Hex(encoded[i + 2]) >= 0);
      out += static_cast<char>(Hex(encoded[i + 1]) * 16 + Hex(encoded[i + 2]));
      i += 2;
    } else if (c == '+' && plusIsSpace) {
      out += ' ';
    } else {
      Check(safe(static_cast<unsigned char>(c)));
      out += c;
    }
  }
  return out;
}

bool Alnum(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool FormSafe(unsigned char c) { return Alnum(c) || (c != 0 && std::strchr("-_.!*()", c) != nullptr); }
bool Unreserved(unsigned char c) { return Alnum(c) || (c != 0 && std::strchr("-._~", c) != nullptr); }

std::int32_t Int(const std::uint8_t* p) {
  return static_cast<std::int32_t>(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                                   (std::uint32_t(p[3]) << 24));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  const std::string form = LKWebUtility::UrlEncode(text);
  Check(Decode(form, true, FormSafe) == text);
  const std::string escaped = Engine::Net::Uri::EscapeDataString(text);
  Check(Decode(escaped, false, Unreserved) == text);
  (void)Engine::Net::Uri::IsHttpUrl(text);

  // The first eight bytes as an offset and a count into the rest.
  if (size >= 8) {
    const std::vector<std::uint8_t> bytes(data + 8, data + size);
    const std::int32_t offset = Int(data) % 64, count = Int(data + 4) % 64;
    bool inside = offset >= 0 && count >= 0 && static_cast<std::size_t>(offset) + static_cast<std::size_t>(count) <= bytes.size();
    try {
      auto out = LKWebUtility::UrlEncodeToBytes(&bytes, offset, count);
      Check(inside);
      std::string_view range(reinterpret_cast<const char*>(bytes.data()) + offset, static_cast<std::size_t>(count));
      Check(std::string(out.begin(), out.end()) == LKWebUtility::UrlEncode(range));
    } catch (const std::out_of_range&) {
      Check(!inside);
    }
    Check(LKWebUtility::UrlEncodeToBytes(nullptr, offset, 0).empty());
    if (count != 0) {
      try {
        (void)LKWebUtility::UrlEncodeToBytes(nullptr, offset, count);
        std::abort();
      } catch (const std::invalid_argument&) {
      }
    }
  }
  return 0;
}
