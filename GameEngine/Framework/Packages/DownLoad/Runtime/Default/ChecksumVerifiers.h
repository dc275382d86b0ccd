// The three verifiers the engine registers: "crc32" (CRC-32/MPEG-2 as unpadded hex), "md5", "sha1".
#pragma once

#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/IChecksumVerifier.h"
#include "Platform/Crypto/Digest.h"

namespace Lumeko::DownLoad::Default {

class ChecksumVerifierCRC32 final : public IChecksumVerifier {
 public:
  void Write(std::span<const std::uint8_t> buffer, int offset, int count) override;
  // Lower-case hex without leading zeros ("376e6e7"); the running value is kept, so a second call
  // gives the same text.
  std::string GetResult() override;

 private:
  std::uint32_t crc = 0xFFFFFFFFu;
};

// MD5 or SHA-1: GetResult finishes the digest and starts a fresh one (a second call gives the
// digest of no input).
class ChecksumVerifierDigest : public IChecksumVerifier {
 public:
  explicit ChecksumVerifierDigest(Engine::Crypto::Digest::Algorithm algorithm) : digest_(algorithm) {}
  void Write(std::span<const std::uint8_t> buffer, int offset, int count) override;
  std::string GetResult() override;

 private:
  Engine::Crypto::Digest digest_;
};

class ChecksumVerifierMD5 final : public ChecksumVerifierDigest {
 public:
  ChecksumVerifierMD5() : ChecksumVerifierDigest(Engine::Crypto::Digest::Algorithm::Md5) {}
};

class ChecksumVerifierSHA1 final : public ChecksumVerifierDigest {
 public:
  ChecksumVerifierSHA1() : ChecksumVerifierDigest(Engine::Crypto::Digest::Algorithm::Sha1) {}
};

}  // namespace Lumeko::DownLoad::Default
