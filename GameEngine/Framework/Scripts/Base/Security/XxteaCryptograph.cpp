/*
 * Encrypts and decrypts byte blocks with XXTEA, optionally through Base64 or text. Data is packed
 * into little-endian 32-bit words, mixed in place by EncryptWords or DecryptWords, and unpacked
 * again. The text and Base64 overloads convert their arguments and end in the two overloads that
 * take ByteView for both data and key. The default key text is the one piece of shared state; it
 * sits behind a mutex and is read by the one-argument members.
 */
#include "GameEngine/Framework/Scripts/Base/Security/XxteaCryptograph.h"

#include <array>
#include <mutex>
#include <vector>

#include "Platform/Crypto/Base64.h"
#include "Platform/Text/ArgumentException.h"

namespace Lumeko::Framework::Base::Security::Cryptography {
namespace {

using Engine::Crypto::AsBytes;
using Bytes = Engine::Crypto::Bytes;
using ByteView = Engine::Crypto::ByteView;
using Key = std::array<std::uint32_t, 4>;

// Guards KeyText, whose reference must not leave a locked scope.
std::mutex gKeyMutex;
std::string& KeyText() {
  static std::string key = XxteaCryptograph::DefaultKeyValue;
  return key;
}

// Bytes past the sixteenth are ignored, and a shorter key acts as if followed by zero bytes. The
// key "abcd" gives 0x64636261 and three zero words.
Key PrepareKey(ByteView key) {
  std::uint8_t k[16] = {};
  for (std::size_t i = 0; i < 16 && i < key.size(); ++i) k[i] = key[i];
  Key out{};
  for (int i = 0; i < 4; ++i) {
    // The casts come before the shifts because a byte would otherwise promote to signed int, and a
    // shift by 24 could reach the sign bit.
    out[i] = static_cast<std::uint32_t>(k[4 * i]) | static_cast<std::uint32_t>(k[4 * i + 1]) << 8 |
             static_cast<std::uint32_t>(k[4 * i + 2]) << 16 | static_cast<std::uint32_t>(k[4 * i + 3]) << 24;
  }
  return out;
}

// Five bytes fill two words, the second padded with zeros; withLength adds a third word holding 5.
std::vector<std::uint32_t> ToWords(ByteView data, bool withLength) {
  std::size_t n = (data.size() + 3) / 4;
  std::vector<std::uint32_t> v(withLength ? n + 1 : n, 0);
  for (std::size_t i = 0; i < data.size(); ++i) v[i >> 2] |= static_cast<std::uint32_t>(data[i]) << ((i & 3) * 8);
  if (withLength) v[n] = static_cast<std::uint32_t>(data.size());
  return v;
}

// The count must not exceed four times the word count, since v is indexed unchecked; both callers
// keep to that.
Bytes ToBytes(const std::vector<std::uint32_t>& v, std::size_t count) {
  Bytes out(count);
  for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(v[i >> 2] >> ((i & 3) * 8));
  return out;
}

// Here y is the following word and z the preceding one, wrapping round the block. Since e is 0 to
// 3, the key index stays within 0 to 3.
inline std::uint32_t Mx(std::uint32_t sum, std::uint32_t y, std::uint32_t z, std::size_t p, std::uint32_t e, const Key& k) {
  return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

void EncryptWords(std::vector<std::uint32_t>& v, const Key& k) {
  const std::size_t n = v.size();
  if (n < 2) return;
  // Short blocks get more rounds: 2 words give 32, 3 give 23, and 53 or more give 6. DecryptWords
  // must compute the same number.
  std::uint32_t rounds = 6 + 52 / static_cast<std::uint32_t>(n);
  std::uint32_t sum = 0, z = v[n - 1], y;
  while (rounds-- > 0) {
    sum += XxteaCryptograph::delta;
    std::uint32_t e = (sum >> 2) & 3;
    std::size_t p;
    // Each new word becomes z for the next one. The loop leaves p at n - 1, which the last word's
    // Mx below relies on.
    for (p = 0; p < n - 1; ++p) {
      y = v[p + 1];
      z = v[p] += Mx(sum, y, z, p, e, k);
    }
    y = v[0];
    z = v[n - 1] += Mx(sum, y, z, p, e, k);
  }
}

// Undoes EncryptWords by going from the last word to the first and from the final sum back to
// zero. The product wraps modulo 2^32 just as the repeated additions did.
void DecryptWords(std::vector<std::uint32_t>& v, const Key& k) {
  const std::size_t n = v.size();
  if (n < 2) return;
  std::uint32_t rounds = 6 + 52 / static_cast<std::uint32_t>(n);
  std::uint32_t sum = rounds * XxteaCryptograph::delta, y = v[0], z;
  while (rounds-- > 0) {
    std::uint32_t e = (sum >> 2) & 3;
    std::size_t p;
    // Words are restored in reverse so that each Mx sees the same neighbours as during encryption.
    // The loop ends with p at 0, as the first word needs.
    for (p = n - 1; p > 0; --p) {
      z = v[p - 1];
      y = v[p] -= Mx(sum, y, z, p, e, k);
    }
    z = v[n - 1];
    y = v[0] -= Mx(sum, y, z, p, e, k);
    sum -= XxteaCryptograph::delta;
  }
}

// Turns the empty optional of a failed length test into an exception, because a plain string could
// not tell it from empty text.
std::string Text(std::optional<Bytes> plain) {
  if (!plain) throw Engine::ArgumentNullException("bytes");
  return Engine::Crypto::ToText(*plain);
}

}  // namespace

// Returns a copy, so a later SetDefaultKey cannot change text that a caller is using.
std::string XxteaCryptograph::DefaultKey() {
  std::lock_guard lock(gKeyMutex);
  return KeyText();
}

void XxteaCryptograph::SetDefaultKey(std::string key) {
  std::lock_guard lock(gKeyMutex);
  KeyText() = std::move(key);
}

Bytes XxteaCryptograph::Encrypt(ByteView buffer) const { return Encrypt(buffer, DefaultKey()); }
std::optional<Bytes> XxteaCryptograph::Decrypt(ByteView buffer) const { return Decrypt(buffer, DefaultKey()); }

// Five bytes become two data words plus the length word, so 12 bytes come out.
Bytes XxteaCryptograph::Encrypt(ByteView data, ByteView key) {
  if (data.empty()) return {};
  auto v = ToWords(data, true);
  EncryptWords(v, PrepareKey(key));
  return ToBytes(v, v.size() * 4);
}
Bytes XxteaCryptograph::Encrypt(std::string_view data, ByteView key) { return Encrypt(AsBytes(data), key); }
Bytes XxteaCryptograph::Encrypt(ByteView data, std::string_view key) { return Encrypt(data, AsBytes(key)); }
Bytes XxteaCryptograph::Encrypt(std::string_view data, std::string_view key) { return Encrypt(AsBytes(data), AsBytes(key)); }

std::string XxteaCryptograph::EncryptToBase64String(ByteView data, ByteView key) {
  return Engine::Crypto::Base64::Encode(Encrypt(data, key));
}
std::string XxteaCryptograph::EncryptToBase64String(std::string_view data, ByteView key) {
  return EncryptToBase64String(AsBytes(data), key);
}
std::string XxteaCryptograph::EncryptToBase64String(ByteView data, std::string_view key) {
  return EncryptToBase64String(data, AsBytes(key));
}
std::string XxteaCryptograph::EncryptToBase64String(std::string_view data, std::string_view key) {
  return EncryptToBase64String(AsBytes(data), AsBytes(key));
}

std::optional<Bytes> XxteaCryptograph::Decrypt(ByteView data, ByteView key) {
  if (data.empty()) return Bytes{};
  // No length word is added here: the last word already holds it once deciphered.
  auto v = ToWords(data, false);
  DecryptWords(v, PrepareKey(key));
  const std::int64_t words = static_cast<std::int64_t>(v.size());
  // The stored length is read as a signed word: a "negative" one never frames.
  const std::int64_t m = static_cast<std::int32_t>(v.back());
  // Three words hold two words of data, so only lengths 5 to 8 pass. The separate test for
  // negatives matters for a single word, where the lower bound is -3.
  if (m < 0 || m < 4 * words - 7 || m > 4 * words - 4) return std::nullopt;
  return ToBytes(v, static_cast<std::size_t>(m));
}
std::optional<Bytes> XxteaCryptograph::Decrypt(ByteView data, std::string_view key) { return Decrypt(data, AsBytes(key)); }

std::optional<Bytes> XxteaCryptograph::DecryptBase64String(std::string_view data, ByteView key) {
  return Decrypt(Engine::Crypto::Base64::Decode(data), key);
}
std::optional<Bytes> XxteaCryptograph::DecryptBase64String(std::string_view data, std::string_view key) {
  return DecryptBase64String(data, AsBytes(key));
}

std::string XxteaCryptograph::DecryptToString(ByteView data, ByteView key) { return Text(Decrypt(data, key)); }
std::string XxteaCryptograph::DecryptToString(ByteView data, std::string_view key) { return Text(Decrypt(data, key)); }
std::string XxteaCryptograph::DecryptBase64StringToString(std::string_view data, ByteView key) {
  return Text(DecryptBase64String(data, key));
}
std::string XxteaCryptograph::DecryptBase64StringToString(std::string_view data, std::string_view key) {
  return Text(DecryptBase64String(data, key));
}

}  // namespace Lumeko::Framework::Base::Security::Cryptography
