/*
 * Feeds chunks of bytes into a running CRC or digest and returns the result as text, with both
 * Write methods sharing one argument check that throws before the sum changes.
 */
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ChecksumVerifiers.h"

#include <cstdio>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/CRC32.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/StoreExceptions.h"

namespace Lumeko::DownLoad::Default {

void ValidateVerifierWrite(std::span<const std::uint8_t> buffer, int offset, int count) {
  if (buffer.data() == nullptr) throw ArgumentNullException("buffer");
  const auto len = static_cast<long long>(buffer.size());
  // An offset equal to the length is refused even when count is 0, so an empty buffer always
  // throws.
  if (offset < 0 || offset >= len) throw ArgumentOutOfRangeException("offset");
  if (count < 0 || count > len) throw ArgumentOutOfRangeException("count");
  if (static_cast<long long>(offset) + count > len) throw ArgumentOutOfRangeException("");
}

void ChecksumVerifierCRC32::Write(std::span<const std::uint8_t> buffer, int offset, int count) {
  ValidateVerifierWrite(buffer, offset, count);
  crc = CRC32::GetCRC32(crc, buffer, offset, count);
}

std::string ChecksumVerifierCRC32::GetResult() {
  // Eight hex digits at most for 32 bits, plus the terminating zero.
  char text[9];
  std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(crc));
  return text;
}

void ChecksumVerifierDigest::Write(std::span<const std::uint8_t> buffer, int offset, int count) {
  ValidateVerifierWrite(buffer, offset, count);
  // subspan does not check its range, so the validation above must come first.
  digest_.Update(buffer.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(count)));
}

std::string ChecksumVerifierDigest::GetResult() {
  return Engine::Crypto::Digest::ToHex(digest_.Final());
}

}  // namespace Lumeko::DownLoad::Default
