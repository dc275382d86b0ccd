/*
 * Converts typed values to Base64 text and back. Reading runs from DecodeEach, which streams bytes
 * to a callback, through Decode and Floats, which collect a fixed number of them, to the public To
 * functions, which substitute a default when nothing came back. Writing goes the other way: values
 * become little-endian words in a byte buffer that is encoded once. Each To function and its
 * GetString counterpart must keep the same component order, because the text carries no type or
 * field names.
 */
#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/DataConverter.h"

#include <array>
#include <cstring>
#include <optional>

#include "Platform/Crypto/Base64.h"

namespace Lumeko::Framework::XLuas {

namespace {

using Engine::Crypto::Base64;
using Engine::Crypto::Bytes;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Gives -1 for "=" as well, which is how padding in the middle of a text gets refused.
int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Reads Base64 exactly as Base64::Decode does (blanks skipped, whole quads, "=" only as the last one or
// two characters) without allocating: `put` gets each decoded byte. False when the text is not Base64;
// bytes already put then mean nothing.
template <class Put>
bool DecodeEach(std::string_view text, Put put) {
  // A first pass counts the characters that matter and remembers the last two, because the padding
  // must be known before any byte is emitted.
  std::size_t n = 0;
  char last = 0, beforeLast = 0;
  for (char c : text) {
    if (IsBlank(c)) continue;
    beforeLast = last;
    last = c;
    ++n;
  }
  if (n % 4 != 0) return false;
  // "AQ==" has n = 4 and pad = 2, hence 1 byte.
  const std::size_t pad = (n >= 1 && last == '=' ? 1 : 0) + (n >= 2 && beforeLast == '=' ? 1 : 0);
  const std::size_t bytes = n / 4 * 3 - pad;
  std::size_t i = 0, made = 0;
  std::uint32_t quad = 0;
  for (char c : text) {
    // Both passes must skip the same characters, or i would no longer line up with n.
    if (IsBlank(c)) continue;
    int v = 0;
    // Padding positions skip the lookup and add six zero bits. In "AB=C" the "=" lies before the
    // allowed tail, so it is looked up and fails.
    if (i < n - pad && (v = Sextet(c)) < 0) return false;
    quad = quad << 6 | static_cast<std::uint32_t>(v);
    if (++i % 4 != 0) continue;
    // Takes the three bytes from the top down, and the limit on made drops those that exist just
    // through padding. For "AQ==" quad is 16 << 12 = 65536, whose shift by 16 gives 1.
    for (int shift = 16; shift >= 0 && made < bytes; shift -= 8, ++made) put(static_cast<std::uint8_t>(quad >> shift));
    quad = 0;
  }
  return true;
}

// The first N decoded bytes; nothing for an empty, non-Base64 or too-short text.
template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> Decode(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::array<std::uint8_t, N> out{};
  std::size_t count = 0;
  bool ok = DecodeEach(text, [&](std::uint8_t b) {
    // Counting continues past N while storing stops, so surplus bytes are harmless and the length
    // test below still works.
    if (count < N) out[count] = b;
    ++count;
  });
  if (!ok || count < N) return std::nullopt;
  return out;
}

// Built by shifts, so the result does not depend on the host's byte order; the casts keep the
// shift by 24 out of signed arithmetic.
std::uint32_t WordAt(const std::uint8_t* b) {
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

float FloatAt(const std::uint8_t* b) {
  std::uint32_t u = WordAt(b);
  float f;
  // Copies the bit pattern; a pointer cast would break the aliasing rules.
  std::memcpy(&f, &u, 4);
  return f;
}

// All or nothing: a text holding three floats where four are wanted yields none of them.
template <std::size_t N>
std::optional<std::array<float, N>> Floats(std::string_view text) {
  auto b = Decode<4 * N>(text);
  if (!b) return std::nullopt;
  std::array<float, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = FloatAt(b->data() + 4 * i);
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
  auto b = Decode<1>(text);
  // Any non-zero first byte reads as true, not just the 1 that GetString writes.
  return b && (*b)[0] != 0;
}

std::int32_t DataConverter::ToInt32(std::string_view text) {
  auto b = Decode<4>(text);
  return b ? static_cast<std::int32_t>(WordAt(b->data())) : 0;
}

float DataConverter::ToSingle(std::string_view text) {
  auto b = Decode<4>(text);
  return b ? FloatAt(b->data()) : 0.0f;
}

std::string DataConverter::ToString(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  // Bytes may have been appended before the fault was met, so the partial string is dropped.
  if (!DecodeEach(text, [&](std::uint8_t b) { out.push_back(static_cast<char>(b)); })) return std::string();
  return out;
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

// Bad text becomes an empty GUID, which RuntimeKeyIsValid reports as false.
AssetReference DataConverter::ToAssetReference(std::string_view text) { return AssetReference{ToString(text)}; }

std::string DataConverter::GetString(bool value) { return Base64::Encode(Bytes{static_cast<std::uint8_t>(value ? 1 : 0)}); }

std::string DataConverter::GetString(std::int32_t value) {
  Bytes b;
  // 1 is stored as the bytes 1, 0, 0, 0 and gives "AQAAAA==".
  PutWord(b, static_cast<std::uint32_t>(value));
  return Base64::Encode(b);
}

// 1.0f has the bits 0x3F800000 and gives "AACAPw==".
std::string DataConverter::GetString(float value) { return FromFloats({value}); }

// Pass a std::string: a bare literal converts to bool in preference and would select that
// overload.
std::string DataConverter::GetString(const std::string& value) {
  return Base64::Encode(Engine::Crypto::AsBytes(value));
}

std::string DataConverter::GetString(const Engine::Color& v) { return FromFloats({v.r, v.g, v.b, v.a}); }
std::string DataConverter::GetString(const Engine::Vector2& v) { return FromFloats({v.x, v.y}); }
std::string DataConverter::GetString(const Engine::Vector3& v) { return FromFloats({v.x, v.y, v.z}); }
std::string DataConverter::GetString(const Engine::Vector4& v) { return FromFloats({v.x, v.y, v.z, v.w}); }
std::string DataConverter::GetString(const Engine::Rect& v) { return FromFloats({v.x, v.y, v.width, v.height}); }

}  // namespace Lumeko::Framework::XLuas
