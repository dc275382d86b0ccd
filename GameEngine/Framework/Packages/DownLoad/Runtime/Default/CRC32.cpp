/*
 * Computes a table-driven 32-bit checksum, most significant bit first; the short overloads pass
 * the whole span to the ranged one, and a returned value can be fed back in to continue over the
 * next chunk.
 */
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/CRC32.h"

#include <array>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/StoreExceptions.h"

namespace Lumeko::DownLoad::Default {

namespace {

std::array<std::uint32_t, 256> BuildTable() {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    // The index sits in the top byte because the sum shifts left: for i = 1 the bit reaches the
    // top after seven shifts, and the eighth step leaves 0x04C11DB7.
    std::uint32_t c = i << 24;
    for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : (c << 1);
    t[i] = c;
  }
  return t;
}

}  // namespace

const std::uint32_t* CRC32::Table() {
  static const std::array<std::uint32_t, 256> table = BuildTable();
  return table.data();
}

std::uint32_t CRC32::GetCRC32(std::uint32_t crc, std::span<const std::uint8_t> buffer, int offset, int count) {
  if (count <= 0) return crc;
  // Both are widened before adding, so a large offset and count cannot overflow int.
  if (offset < 0 || static_cast<std::size_t>(offset) + static_cast<std::size_t>(count) > buffer.size()) {
    throw IndexOutOfRangeException("Index was outside the bounds of the array.");
  }
  const std::uint32_t* t = Table();
  const std::uint8_t* p = buffer.data() + offset;
  for (int i = 0; i < count; ++i) crc = t[(p[i] ^ (crc >> 24)) & 0xFFu] ^ (crc << 8);
  return crc;
}

std::uint32_t CRC32::GetCRC32(std::span<const std::uint8_t> bytes) {
  return GetCRC32(INIT_VAL, bytes);
}

std::uint32_t CRC32::GetCRC32(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
  return GetCRC32(crc, bytes, 0, static_cast<int>(bytes.size()));
}

}  // namespace Lumeko::DownLoad::Default
