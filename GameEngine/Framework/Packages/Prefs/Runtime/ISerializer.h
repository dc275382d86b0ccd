// Turns preference values into texts and back through its type encoders.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "GameEngine/Framework/Packages/Prefs/Runtime/ITypeEncoder.h"

namespace Lumeko::Prefs {

class ISerializer {
 public:
  virtual ~ISerializer() = default;
  virtual void AddTypeEncoder(std::shared_ptr<ITypeEncoder> encoder) = 0;
  virtual void RemoveTypeEncoder(const std::shared_ptr<ITypeEncoder>& encoder) = 0;
  virtual Engine::Reflection::Value Deserialize(std::string_view text, Engine::Reflection::Type type) = 0;
  virtual std::string Serialize(const Engine::Reflection::Value& value) = 0;
};

}  // namespace Lumeko::Prefs
