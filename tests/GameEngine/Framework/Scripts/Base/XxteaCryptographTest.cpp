// XXTEA against an independent reference (checked against the published vector) and the framing rules.
#include <gtest/gtest.h>

#include "GameEngine/Framework/Scripts/Base/Security/XXTEA.h"
#include "GameEngine/Framework/Scripts/Base/Security/XxteaCryptograph.h"
#include "Platform/Crypto/CryptoError.h"
#include "Platform/Text/ArgumentException.h"
#include "tests/Support/Files/Files.h"

using Lumeko::Framework::Base::Security::Cryptography::XxteaCryptograph;
using Bytes = Engine::Crypto::Bytes;
using Engine::Crypto::ToBytes;
using Lumeko::Tests::Hex;
using Lumeko::Tests::RunCommand;
using Lumeko::Tests::SourcePath;

namespace {

// Deterministic test bytes, reduced modulo 256 by the cast: index 0 gives 11, index 1 gives 48,
// and index 7 gives 270, stored as 14. As 37 is odd, no value repeats within 256 bytes, so swapped
// or shifted bytes show up in a comparison.
Bytes Pattern(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 37 + 11);
  return b;
}

// Runs the Python script in its own process, so expected values do not come from the code under
// test. Hex in single quotes keeps an empty key as a real, empty argument. A failing script is a
// non-fatal failure here, and whatever it printed is still returned.
std::string Reference(const char* mode, const Bytes& data, const Bytes& key) {
  const std::string script = SourcePath("tests/GameEngine/Framework/Scripts/Base/xxtea_reference.py");
  auto r = RunCommand("python3 " + script + " " + mode + " '" + Hex(data) + "' '" + Hex(key) + "'");
  EXPECT_EQ(r.exitCode, 0);
  while (!r.out.empty() && r.out.back() == '\n') r.out.pop_back();
  return r.out;
}

}  // namespace

TEST(XxteaCryptograph, MatchesReferenceForLengthsAndKeys) {
  // Key lengths below, at and above the 16 bytes that count, and no key at all.
  const Bytes keys[] = {ToBytes("wqpz"), ToBytes("0123456789abcdef"), ToBytes("0123456789abcdefGHIJ"), Bytes{}};
  for (const Bytes& key : keys) {
    // The lengths fall on both sides of the 4-byte word boundary: 3, 4 and 5 need one, one and two
    // data words.
    for (std::size_t len : {1u, 3u, 4u, 5u, 8u, 63u, 200u}) {
      SCOPED_TRACE(std::to_string(key.size()) + "-byte key, " + std::to_string(len) + " bytes");
      Bytes plain = Pattern(len);
      Bytes cipher = XxteaCryptograph::Encrypt(plain, key);
      // Data is rounded up to whole words and one framing word is added: 5 bytes make 2 + 1 words,
      // so 12 bytes.
      EXPECT_EQ(cipher.size(), 4 * ((len + 3) / 4 + 1));
      EXPECT_EQ(Hex(cipher), Reference("enc", plain, key));
      EXPECT_EQ(XxteaCryptograph::Decrypt(cipher, key), plain);
    }
  }
  // A 20-byte key is its first 16 bytes; a 3-byte key is those bytes and 13 zeros.
  Bytes plain = Pattern(30);
  EXPECT_EQ(XxteaCryptograph::Encrypt(plain, ToBytes("0123456789abcdefGHIJ")), XxteaCryptograph::Encrypt(plain, ToBytes("0123456789abcdef")));
  Bytes padded = ToBytes("abc");
  padded.resize(16, 0);
  EXPECT_EQ(XxteaCryptograph::Encrypt(plain, std::string_view("abc")), XxteaCryptograph::Encrypt(plain, padded));
}

TEST(XxteaCryptograph, FramingOfShortAndDamagedCipherText) {
  struct Case {
    const char* name;
    Bytes cipher;
    // nullopt means the framing was refused; an empty Bytes is a valid, empty plain text.
    std::optional<Bytes> plain;
  } cases[] = {
      {"empty", {}, Bytes{}},
      {"one zero word frames as empty", {0, 0, 0, 0}, Bytes{}},
      {"one other word", {4, 0, 0, 0}, std::nullopt},
      {"one word of 3 bytes (packed with a zero)", {0, 0, 0}, Bytes{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(XxteaCryptograph::Decrypt(c.cipher, Bytes{}), c.plain);
  }
  // A wrong key or a flipped byte fails the framing test; the reference agrees.
  Bytes cipher = XxteaCryptograph::Encrypt(std::string_view("print('hello')"), std::string_view("wqpz"));
  EXPECT_EQ(XxteaCryptograph::Decrypt(cipher, std::string_view("wqpZ")), std::nullopt);
  EXPECT_EQ(Reference("dec", cipher, ToBytes("wqpZ")), "none");
  // Flips one bit in the second cipher word, this time keeping the right key.
  cipher[5] ^= 1;
  EXPECT_EQ(XxteaCryptograph::Decrypt(cipher, std::string_view("wqpz")), std::nullopt);
  // The text form has no null to return, so the same refusal surfaces as an exception.
  EXPECT_THROW(XxteaCryptograph::DecryptToString(cipher, std::string_view("wqpz")), Engine::ArgumentNullException);
}

TEST(XxteaCryptograph, DefaultKeyTextAndBase64Forms) {
  XxteaCryptograph c;
  EXPECT_EQ(c.AlgorithmName(), "Xxtea");
  EXPECT_EQ(XxteaCryptograph::DefaultKey(), "wqpz");
  Bytes padded = ToBytes("wqpz");
  padded.resize(16, 0);
  Bytes script = ToBytes("local x = '中文'\nreturn x\n");
  Bytes cipher = c.Encrypt(script);
  // The instance form takes the default key, which must act like its own bytes padded to 16 with
  // zeros.
  EXPECT_EQ(cipher, XxteaCryptograph::Encrypt(script, padded));
  EXPECT_EQ(c.Decrypt(cipher), script);

  std::string b64 = XxteaCryptograph::EncryptToBase64String(std::string_view("中文 text"), std::string_view("k"));
  EXPECT_EQ(XxteaCryptograph::DecryptBase64StringToString(b64, std::string_view("k")), "中文 text");
  EXPECT_THROW(XxteaCryptograph::DecryptBase64String("not base64!", std::string_view("k")), Engine::Crypto::FormatError);
  // The second class has to read what the first one wrote, so both must share key handling and
  // framing.
  EXPECT_EQ(Lumeko::Framework::XLuas::Security::XXTEA::DecryptBase64StringToString(b64, std::string_view("k")), "中文 text");

  // The default key is static and read on each call, so the change reaches the existing instance
  // too.
  XxteaCryptograph::SetDefaultKey("another");
  EXPECT_EQ(c.Decrypt(cipher), std::nullopt);
  // Put back because later tests in the same process would otherwise run with the changed key. The
  // EXPECT above is non-fatal, so this line runs even when it fails.
  XxteaCryptograph::SetDefaultKey(XxteaCryptograph::DefaultKeyValue);
  EXPECT_EQ(c.Decrypt(cipher), script);
}
