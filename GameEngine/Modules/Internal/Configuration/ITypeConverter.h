// Converts a stored configuration value to a requested type.
#pragma once

#include <any>
#include <typeindex>

namespace Lumeko::Modules::Configurations {

class ITypeConverter {
 public:
  virtual ~ITypeConverter() = default;
  virtual bool Support(std::type_index type) const = 0;
  // Throws Engine::Text::FormatException (or another failure) when the value does not convert.
  virtual std::any Convert(std::type_index type, const std::any& value) const = 0;
};

}  // namespace Lumeko::Modules::Configurations
