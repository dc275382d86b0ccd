// RGBA colour of bytes.
#pragma once

#include "Platform/Reflection/TypeBuilder.h"

#include <cstdint>

#include "Platform/Core/Color.h"

namespace Engine {

// A default colour has alpha 0, so it is fully transparent, not opaque black.
struct Color32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;

  constexpr Color32() = default;
  constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
  explicit constexpr Color32(Color c)
      : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}
  constexpr operator Color() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }  // NOLINT
  constexpr bool operator==(const Color32&) const = default;

 private:
  static constexpr std::uint8_t ToByte(float v) {
    // Clamps first, because casting a float outside the byte's range is undefined. Adding 0.5
    // makes the cast round to nearest: 0.5 becomes 127.5, then 128, and 2.0 becomes 255.
    v = v < 0 ? 0 : (v > 1 ? 1 : v);
    return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
  }
};

// Fields registered in Platform/Core/Registration/ValueTypeRegistration.cpp.
LUMEKO_REFLECTABLE(Color32);

}  // namespace Engine
