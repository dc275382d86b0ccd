// Record values of the preference stores as the engine's JSON of their public fields.
#include "GameEngine/Framework/Packages/Prefs/Runtime/DefaultSerializer.h"
#include "Platform/Text/ArgumentException.h"

namespace Lumeko::Prefs {

std::string JsonTypeEncoder::Encode(const Engine::Reflection::Value&) const {
  throw Engine::NotSupportedException("");
}

Engine::Reflection::Value JsonTypeEncoder::Decode(Engine::Reflection::Type, std::string_view) const {
  throw Engine::NotSupportedException("");
}

}  // namespace Lumeko::Prefs
