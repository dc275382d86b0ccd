/*
 * Converts between bytes and Base64 text by passing chunks to OpenSSL's block coder, whose lengths
 * are int. Chunk sizes fall on group boundaries, so the pieces join without padding in between.
 * Decoding first strips blanks and validates the text, then drops the bytes that padding added.
 */
#include "Platform/Crypto/Base64.h"

#include <limits>

#include "Platform/Crypto/CryptoError.h"
#include "Platform/Crypto/Libcrypto.h"

namespace Engine::Crypto {
namespace {

bool IsAlphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

constexpr std::size_t kChunk = 3 * 1024 * 1024;  // a multiple of 3 and of 4 after coding

}  // namespace

std::string Base64::Encode(ByteView data) {
  const Detail::LibcryptoApi& evp = Detail::Libcrypto();
  std::string out;
  // Rounds up to whole groups of three: 5 bytes give (5 + 2) / 3 * 4 = 8 characters.
  out.reserve((data.size() + 2) / 3 * 4);
  for (std::size_t pos = 0; pos < data.size(); pos += kChunk) {
    std::size_t n = std::min(kChunk, data.size() - pos);
    // The extra byte holds the terminating NUL that EVP_EncodeBlock writes; the resize below cuts
    // it off.
    std::string part((n + 2) / 3 * 4 + 1, '\0');
    int written = evp.EVP_EncodeBlock(reinterpret_cast<unsigned char*>(part.data()), data.data() + pos, static_cast<int>(n));
    part.resize(static_cast<std::size_t>(written));
    out += part;
  }
  return out;
}

Bytes Base64::Decode(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    clean.push_back(c);
  }
  if (clean.size() % 4 != 0) throw FormatError("The input is not a valid Base-64 string: length is not a multiple of 4");
  std::size_t pad = 0;
  if (!clean.empty() && clean.back() == '=') ++pad;
  if (clean.size() >= 2 && clean[clean.size() - 2] == '=') ++pad;
  // Only the counted trailing "=" are exempt, so one anywhere else is rejected. In "QQ=A" the last
  // character is not "=", pad is 1, and the check reaches the "=" and throws.
  for (std::size_t i = 0; i < clean.size() - pad; ++i) {
    if (!IsAlphabet(clean[i])) throw FormatError("The input is not a valid Base-64 string: bad character");
  }
  const Detail::LibcryptoApi& evp = Detail::Libcrypto();
  Bytes out;
  out.reserve(clean.size() / 4 * 3);
  std::size_t chunk = kChunk / 3 * 4;
  for (std::size_t pos = 0; pos < clean.size(); pos += chunk) {
    std::size_t n = std::min(chunk, clean.size() - pos);
    Bytes part(n / 4 * 3);
    int written = evp.EVP_DecodeBlock(part.data(), reinterpret_cast<const unsigned char*>(clean.data() + pos), static_cast<int>(n));
    if (written < 0) throw FormatError("The input is not a valid Base-64 string");
    part.resize(static_cast<std::size_t>(written));
    out.insert(out.end(), part.begin(), part.end());
  }
  // EVP_DecodeBlock keeps the zero bytes that padding stands for.
  out.resize(out.size() - pad);
  return out;
}

}  // namespace Engine::Crypto
