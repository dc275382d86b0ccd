// CRC-32/MPEG-2: polynomial 0x04C11DB7, start 0xFFFFFFFF, no reflection, no final XOR (not zlib's crc32).
#pragma once

#include <cstdint>
#include <span>

namespace Lumeko::DownLoad::Default {

class CRC32 {
 public:
  static constexpr std::uint32_t INIT_VAL = 0xFFFFFFFFu;

  // Continues `crc` over buffer[offset, offset + count); a range past the buffer throws
  // IndexOutOfRangeException.
  static std::uint32_t GetCRC32(std::uint32_t crc, std::span<const std::uint8_t> buffer, int offset, int count);
  static std::uint32_t GetCRC32(std::span<const std::uint8_t> bytes);
  static std::uint32_t GetCRC32(std::uint32_t crc, std::span<const std::uint8_t> bytes);

  // The most-significant-bit-first table of the polynomial, built once.
  static const std::uint32_t* Table();
};

}  // namespace Lumeko::DownLoad::Default
