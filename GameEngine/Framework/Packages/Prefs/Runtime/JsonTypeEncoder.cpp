// Record values of the preference stores as the engine's JSON of their public fields.
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Framework/Packages/Prefs/Runtime/DefaultSerializer.h"
#include "Platform/Text/ArgumentException.h"

namespace Lumeko::Prefs {

// Failures become a not-supported error with an empty message; the cause rides along as the nested one.
std::string JsonTypeEncoder::Encode(const Engine::Reflection::Value& value) const {
  try {
    return Lumeko::LKJson::Serialize(value);
  } catch (const std::exception&) {
    std::throw_with_nested(Engine::NotSupportedException(""));
  }
}

Engine::Reflection::Value JsonTypeEncoder::Decode(Engine::Reflection::Type type, std::string_view text) const {
  try {
    auto tree = Lumeko::LKJson::Deserialize(text);
    if (!tree) throw std::invalid_argument("not JSON");
    return tree->To(type);
  } catch (const std::exception&) {
    std::throw_with_nested(Engine::NotSupportedException(""));
  }
}

}  // namespace Lumeko::Prefs
