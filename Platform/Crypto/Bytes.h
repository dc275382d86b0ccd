// The byte-buffer types shared by Platform/Crypto and its callers.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Crypto {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// The view borrows the characters, so the text must outlive it; use ToBytes for a copy.
inline ByteView AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline Bytes ToBytes(std::string_view text) {
  auto v = AsBytes(text);
  return {v.begin(), v.end()};
}

// Copies the bytes as they are, zero bytes included, without checking that they form valid text.
inline std::string ToText(ByteView bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace Engine::Crypto
