// AES-CBC against the openssl command line, digests and Base64 against published vectors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Crypto/Aes.h"
#include "Platform/Crypto/Base64.h"
#include "Platform/Crypto/CryptoError.h"
#include "Platform/Crypto/Digest.h"
#include "tests/Support/Files/Files.h"

using namespace Engine::Crypto;
using Lumeko::Tests::Hex;
using Lumeko::Tests::RunCommand;
using Lumeko::Tests::TempDir;
using Lumeko::Tests::WriteFile;

namespace {

// Fills n bytes from the index and seed alone, so a failing case repeats exactly. For seed 99 the
// first byte is 693 & 0xFF = 0xB5. The i >> 3 term breaks the 256-byte repeat that i * 131 alone
// would have.
Bytes Pattern(std::size_t n, unsigned seed) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * 131 + seed * 7 + (i >> 3)) & 0xFF);
  return b;
}

// Any size other than 16 or 24 falls through to the 256-bit name, so callers must pass 16, 24 or
// 32.
const char* CipherName(std::size_t keySize) {
  return keySize == 16 ? "aes-128-cbc" : keySize == 24 ? "aes-192-cbc" : "aes-256-cbc";
}

}  // namespace

TEST(Aes, MatchesOpensslCommandLineBothWays) {
  TempDir dir;
  const Bytes iv = ToBytes("hG6dYw1QbE9cVu4J");
  for (std::size_t keySize : {16u, 24u, 32u}) {
    const Bytes key = Pattern(keySize, 99);
    // The lengths sit on both sides of the 16-byte block border, where padding changes the block
    // count.
    for (std::size_t len : {0u, 1u, 15u, 16u, 17u, 1000u}) {
      SCOPED_TRACE("key " + std::to_string(keySize) + " len " + std::to_string(len));
      const Bytes plain = Pattern(len, static_cast<unsigned>(len));
      const Bytes cipher = Aes::EncryptCbc(key, iv, plain);
      // Padding adds between 1 and 16 bytes: 15 bytes become 16, while 16 become 32 and empty
      // input still gives one full block.
      EXPECT_EQ(cipher.size(), (len / 16 + 1) * 16);
      // -K and -iv hand over the raw key and IV in hex, so openssl derives nothing from a password
      // and writes no salt header.
      const std::string args = std::string(" -") + CipherName(keySize) + " -K " + Hex(key) + " -iv " + Hex(iv);

      auto enc = dir.Path() / "ours.bin";
      WriteFile(enc, cipher);
      auto dec = RunCommand("openssl enc -d" + args + " -in " + enc.string());
      ASSERT_EQ(dec.exitCode, 0);
      EXPECT_EQ(Bytes(dec.out.begin(), dec.out.end()), plain);

      auto in = dir.Path() / "plain.bin";
      WriteFile(in, plain);
      auto theirs = RunCommand("openssl enc -e" + args + " -in " + in.string());
      ASSERT_EQ(theirs.exitCode, 0);
      EXPECT_EQ(Aes::DecryptCbc(key, iv, Bytes(theirs.out.begin(), theirs.out.end())), plain);
    }
  }
}

TEST(Aes, RejectsBadSizesAndDamagedInput) {
  const Bytes key = ToBytes("Pq3Rv8sKx2LmZt7N");
  const Bytes iv = ToBytes("hG6dYw1QbE9cVu4J");
  // The 21 characters encrypt to 32 bytes, so cutting 3 below leaves 29, which is no multiple of
  // 16. CBC notices a wrong key only through the padding, so a change to this text, the key or the
  // IV can stop the "wrong key" case from throwing.
  const Bytes cipher = Aes::EncryptCbc(key, iv, ToBytes("some preference block"));
  struct Case {
    const char* name;
    Bytes key, iv, input;
  } cases[] = {
      {"key 15", Bytes(15, 1), iv, cipher},
      {"key 33", Bytes(33, 1), iv, cipher},
      {"iv 8", key, Bytes(8, 1), cipher},
      {"truncated to a non-block", key, iv, Bytes(cipher.begin(), cipher.end() - 3)},
      {"empty", key, iv, Bytes{}},
      // The last block decrypts under another key to a byte that is not valid padding.
      {"wrong key", ToBytes("Pq3Rv8sKx2LmZt7M"), iv, cipher},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(Aes::DecryptCbc(c.key, c.iv, c.input), CryptoError);
  }
  EXPECT_THROW(Aes::EncryptCbc(Bytes(20, 1), iv, cipher), CryptoError);
}

TEST(Digest, PublishedVectorsWholeAndInPieces) {
  struct Case {
    std::string input, md5, sha1;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6",
       "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(Digest::ToHex(Digest::Md5(AsBytes(c.input))), c.md5);
    EXPECT_EQ(Digest::ToHex(Digest::Sha1(AsBytes(c.input))), c.sha1);
    Digest d(Digest::Algorithm::Sha1);
    // Each view covers the loop's own copy of one character, so Update must take the byte in
    // before it returns. Empty input makes no call at all, and Final must still give the digest of
    // nothing.
    for (char ch : c.input) d.Update(AsBytes(std::string_view(&ch, 1)));
    EXPECT_EQ(Digest::ToHex(d.Final()), c.sha1);
    // Final starts over, so the same object hashes the next input cleanly.
    d.Update(AsBytes(c.input));
    EXPECT_EQ(Digest::ToHex(d.Final()), c.sha1);
  }
}

TEST(Base64, PublishedVectorsAndRoundTrip) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, coded] : cases) {
    EXPECT_EQ(Base64::Encode(AsBytes(plain)), coded);
    EXPECT_EQ(ToText(Base64::Decode(coded)), plain);
  }
  Bytes big = Pattern(5 * 1024 * 1024 + 1, 3);  // crosses the internal chunk size
  // 5,242,881 bytes divide by 3, so the whole text needs no "=". A chunk cut off a three-byte
  // group would put padding in the middle.
  std::string text = Base64::Encode(big);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(Base64::Decode(text), big);
  // The line break falls between two groups of four and is skipped.
  EXPECT_EQ(ToText(Base64::Decode("Zm9v\r\nYmE=")), "fooba");
}

TEST(Base64, RejectsMalformedText) {
  // Length alone cannot catch these: "Z===" and "Zm9vYmFy=AAA" are multiples of four, but one has
  // too few bits for a byte and the other has data after its padding.
  for (const char* bad : {"Zg=", "Zg", "Z===", "Zm9v!A==", "Z=g=", "=Zg=", "Zm9vYmFy=AAA"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(Base64::Decode(bad), FormatError);
  }
}
