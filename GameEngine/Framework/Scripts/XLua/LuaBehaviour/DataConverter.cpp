#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/DataConverter.h"

#include <array>
#include <cstring>
#include <optional>

#include "Platform/Crypto/Base64.h"

namespace Lumeko::Framework::XLuas {

namespace {

using Engine::Crypto::Base64;
using Engine::Crypto::Bytes;

std::optional<Bytes> Decode(std::string_view text, std::size_t need) {
  if (text.empty()) return std::nullopt;
  try {
    Bytes b = Base64::Decode(text);
    if (b.size() < need) return std::nullopt;
    return b;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

float FloatAt(const Bytes& b, std::size_t i) {
  std::uint32_t u = static_cast<std::uint32_t>(b[i]) | static_cast<std::uint32_t>(b[i + 1]) << 8 |
                    static_cast<std::uint32_t>(b[i + 2]) << 16 | static_cast<std::uint32_t>(b[i + 3]) << 24;
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

template <std::size_t N>
std::optional<std::array<float, N>> Floats(std::string_view text) {
  auto b = Decode(text, 4 * N);
  if (!b) return std::nullopt;
  std::array<float, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = FloatAt(*b, 4 * i);
  return out;
}

void PutWord(Bytes& b, std::uint32_t u) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

std::string FromFloats(std::initializer_list<float> values) {
  Bytes b;
  for (float f : values) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    PutWord(b, u);
  }
  return Base64::Encode(b);
}

}  // namespace

bool DataConverter::ToBoolean(std::string_view text) {
  auto b = Decode(text, 1);
  return b && (*b)[0] != 0;
}

std::int32_t DataConverter::ToInt32(std::string_view text) {
  auto b = Decode(text, 4);
  if (!b) return 0;
  std::uint32_t u = static_cast<std::uint32_t>((*b)[0]) | static_cast<std::uint32_t>((*b)[1]) << 8 |
                    static_cast<std::uint32_t>((*b)[2]) << 16 | static_cast<std::uint32_t>((*b)[3]) << 24;
  return static_cast<std::int32_t>(u);
}

float DataConverter::ToSingle(std::string_view text) {
  auto b = Decode(text, 4);
  return b ? FloatAt(*b, 0) : 0.0f;
}

std::string DataConverter::ToString(std::string_view text) {
  auto b = Decode(text, 0);
  return b ? std::string(b->begin(), b->end()) : std::string();
}

Engine::Color DataConverter::ToColor(std::string_view text) {
  auto f = Floats<4>(text);
  return f ? Engine::Color{(*f)[0], (*f)[1], (*f)[2], (*f)[3]} : Engine::Color{1, 1, 1, 1};
}

Engine::Vector2 DataConverter::ToVector2(std::string_view text) {
  auto f = Floats<2>(text);
  return f ? Engine::Vector2{(*f)[0], (*f)[1]} : Engine::Vector2{0, 0};
}

Engine::Vector3 DataConverter::ToVector3(std::string_view text) {
  auto f = Floats<3>(text);
  return f ? Engine::Vector3{(*f)[0], (*f)[1], (*f)[2]} : Engine::Vector3{0, 0, 0};
}

Engine::Vector4 DataConverter::ToVector4(std::string_view text) {
  auto f = Floats<4>(text);
  return f ? Engine::Vector4{(*f)[0], (*f)[1], (*f)[2], (*f)[3]} : Engine::Vector4{0, 0, 0, 0};
}

Engine::Rect DataConverter::ToRect(std::string_view text) {
  auto f = Floats<4>(text);
  return f ? Engine::Rect{(*f)[0], (*f)[1], (*f)[2], (*f)[3]} : Engine::Rect{0, 0, 0, 0};
}

AssetReference DataConverter::ToAssetReference(std::string_view text) { return AssetReference{ToString(text)}; }

std::string DataConverter::GetString(bool value) { return Base64::Encode(Bytes{static_cast<std::uint8_t>(value ? 1 : 0)}); }

std::string DataConverter::GetString(std::int32_t value) {
  Bytes b;
  PutWord(b, static_cast<std::uint32_t>(value));
  return Base64::Encode(b);
}

std::string DataConverter::GetString(float value) { return FromFloats({value}); }

std::string DataConverter::GetString(const std::string& value) {
  return Base64::Encode(Engine::Crypto::AsBytes(value));
}

std::string DataConverter::GetString(const Engine::Color& v) { return FromFloats({v.r, v.g, v.b, v.a}); }
std::string DataConverter::GetString(const Engine::Vector2& v) { return FromFloats({v.x, v.y}); }
std::string DataConverter::GetString(const Engine::Vector3& v) { return FromFloats({v.x, v.y, v.z}); }
std::string DataConverter::GetString(const Engine::Vector4& v) { return FromFloats({v.x, v.y, v.z, v.w}); }
std::string DataConverter::GetString(const Engine::Rect& v) { return FromFloats({v.x, v.y, v.width, v.height}); }

}  // namespace Lumeko::Framework::XLuas
