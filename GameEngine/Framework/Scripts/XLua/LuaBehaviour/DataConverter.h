// The stored text form of typed inspector values: Base64 of the little-endian bytes of the value
// (floats as IEEE-754 single precision). Readers never fail: an empty, non-Base64 or too-short text
// reads as the kind's default; bytes beyond the kind's size are ignored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/AssetReference.h"
#include "Platform/Core/Color.h"
#include "Platform/Core/Rect.h"
#include "Platform/Core/Vector2.h"
#include "Platform/Core/Vector3.h"
#include "Platform/Core/Vector4.h"

namespace Lumeko::Framework::XLuas {

class DataConverter {
 public:
  static bool ToBoolean(std::string_view text);
  static std::int32_t ToInt32(std::string_view text);
  static float ToSingle(std::string_view text);
  static std::string ToString(std::string_view text);
  static Engine::Color ToColor(std::string_view text);  // white by default
  static Engine::Vector2 ToVector2(std::string_view text);
  static Engine::Vector3 ToVector3(std::string_view text);
  static Engine::Vector4 ToVector4(std::string_view text);
  static Engine::Rect ToRect(std::string_view text);
  static AssetReference ToAssetReference(std::string_view text);

  static std::string GetString(bool value);
  static std::string GetString(std::int32_t value);
  static std::string GetString(float value);
  static std::string GetString(const std::string& value);
  static std::string GetString(const Engine::Color& value);
  static std::string GetString(const Engine::Vector2& value);
  static std::string GetString(const Engine::Vector3& value);
  static std::string GetString(const Engine::Vector4& value);
  static std::string GetString(const Engine::Rect& value);
};

}  // namespace Lumeko::Framework::XLuas
