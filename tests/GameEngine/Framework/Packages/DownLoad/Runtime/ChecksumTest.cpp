// Checksum texts of downloads and the verifier registry.
#include <gtest/gtest.h>

#include <string>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/CRC32.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ChecksumVerifiers.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ChecksumVerifyRegistry.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/StoreExceptions.h"

using namespace Lumeko::DownLoad::Default;

namespace {

// Fixes the checksum texts that downloads are compared with and the rules of the registry that
// hands out verifiers by name. Bytes gives a view into a string, Digest feeds that view to a
// verifier and takes its text, and the registry tests use the same digests to tell which verifier
// a name yields. The registry is shared static state, so its test purges it before and after.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string Digest(IChecksumVerifier& v, const std::string& data) {
  // Write refuses an empty buffer, so the row without data goes straight to GetResult.
  if (!data.empty()) v.Write(Bytes(data), 0, static_cast<int>(data.size()));
  return v.GetResult();
}

}  // namespace

TEST(Crc32, TableAndCheckValues) {
  EXPECT_EQ(CRC32::Table()[0], 0u);
  EXPECT_EQ(CRC32::Table()[1], 0x04C11DB7u);
  // Entry 1 is the polynomial itself and entry 2 is that value shifted left by one bit, which
  // marks a table for most-significant-bit-first processing.
  EXPECT_EQ(CRC32::Table()[2], 0x09823B6Eu);
  EXPECT_EQ(CRC32::GetCRC32(Bytes("123456789")), 0x0376E6E7u);  // CRC-32/MPEG-2, not zlib's 0xCBF43926
  // Fed in pieces gives the same value as fed whole.
  std::uint32_t c = CRC32::GetCRC32(Bytes("1234"));
  // Works because this variant has no final inversion: the result of "1234" is also the running
  // state for "56789".
  EXPECT_EQ(CRC32::GetCRC32(c, Bytes("56789")), 0x0376E6E7u);
  // Offset 2 plus count 2 ends at 4, past the three bytes.
  EXPECT_THROW(CRC32::GetCRC32(CRC32::INIT_VAL, Bytes("abc"), 2, 2), IndexOutOfRangeException);
}

TEST(ChecksumVerifiers, ResultTexts) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<IChecksumVerifier>()> make;
    std::string data, first, second;
  };
  // The digests of empty input; getting them from a second GetResult shows that the first one
  // restarted the hash.
  const std::string md5Empty = "d41d8cd98f00b204e9800998ecf8427e";
  const std::string sha1Empty = "da39a3ee5e6b4b0d3255bfef95601890afd80709";
  const Case cases[] = {
      // No leading zero, and the running value survives GetResult.
      {"crc32", [] { return std::make_unique<ChecksumVerifierCRC32>(); }, "123456789", "376e6e7", "376e6e7"},
      {"crc32 of nothing", [] { return std::make_unique<ChecksumVerifierCRC32>(); }, "", "ffffffff", "ffffffff"},
      // A digest restarts after GetResult.
      {"md5", [] { return std::make_unique<ChecksumVerifierMD5>(); }, "abc", "900150983cd24fb0d6963f7d28e17f72", md5Empty},
      {"sha1", [] { return std::make_unique<ChecksumVerifierSHA1>(); }, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d",
       sha1Empty},
  };
  for (const auto& c : cases) {
    auto v = c.make();
    EXPECT_EQ(Digest(*v, c.data), c.first) << c.name;
    EXPECT_EQ(v->GetResult(), c.second) << c.name;
  }
}

TEST(ChecksumVerifiers, WriteArgumentChecks) {
  ChecksumVerifierCRC32 v;
  // Kept in a variable because b is only a view into it.
  const std::string data = "abcd";
  auto b = Bytes(data);
  auto message = [&](int offset, int count, std::span<const std::uint8_t> buf) -> std::string {
    try {
      v.Write(buf, offset, count);
    } catch (const ArgumentException& e) {
      return e.what();
    }
    return "ok";
  };
  EXPECT_EQ(message(0, 1, {}), "buffer");
  EXPECT_EQ(message(-1, 1, b), "offset");
  EXPECT_EQ(message(4, 0, b), "offset");  // an offset at the end is refused even for no bytes
  EXPECT_EQ(message(0, 5, b), "count");
  // Each argument is in range by itself, but 3 + 2 = 5 exceeds the four bytes; this refusal
  // carries an empty text.
  EXPECT_EQ(message(3, 2, b), "");
  // 1 + 3 = 4 ends exactly at the end of the buffer and is accepted.
  EXPECT_EQ(message(1, 3, b), "ok");
}

TEST(ChecksumVerifyRegistry, RegisterLookupAndPurge) {
  ChecksumVerifyRegistry::Purge();
  ChecksumVerifyRegistry::Register<ChecksumVerifierMD5>("MD5");
  EXPECT_NE(ChecksumVerifyRegistry::GetVerifier("md5"), nullptr);
  EXPECT_NE(ChecksumVerifyRegistry::GetVerifier("Md5"), nullptr);
  EXPECT_EQ(ChecksumVerifyRegistry::GetVerifier("  "), nullptr);
  EXPECT_EQ(ChecksumVerifyRegistry::GetVerifier(std::nullopt), nullptr);
  EXPECT_EQ(ChecksumVerifyRegistry::GetVerifier("sha256"), nullptr);

  try {
    // Names match without regard to case, so "md5" collides with the "MD5" registered above.
    ChecksumVerifyRegistry::Register<ChecksumVerifierCRC32>("md5");
    FAIL() << "a second registration without overwrite must fail";
  } catch (const InvalidOperationException& e) {
    EXPECT_STREQ(e.what(), "已经有相同type的ChecksumVerifier");
  }
  // The refused registration left the first verifier in place: the digest is still MD5.
  EXPECT_EQ(Digest(*ChecksumVerifyRegistry::GetVerifier("md5"), "abc"), "900150983cd24fb0d6963f7d28e17f72");

  ChecksumVerifyRegistry::Register<ChecksumVerifierCRC32>("md5", true);
  // The CRC text shows that the overwrite took effect.
  EXPECT_EQ(Digest(*ChecksumVerifyRegistry::GetVerifier("md5"), "123456789"), "376e6e7");
  // An overwrite that then fails has removed the old entry already.
  EXPECT_THROW(ChecksumVerifyRegistry::Register("md5", ChecksumVerifyRegistry::Factory{}, true), ArgumentNullException);
  EXPECT_EQ(ChecksumVerifyRegistry::GetVerifier("md5"), nullptr);
  EXPECT_THROW(ChecksumVerifyRegistry::Register<ChecksumVerifierMD5>(" "), ArgumentNullException);

  ChecksumVerifyRegistry::Purge();
  EXPECT_EQ(ChecksumVerifyRegistry::GetVerifier("md5"), nullptr);
}
