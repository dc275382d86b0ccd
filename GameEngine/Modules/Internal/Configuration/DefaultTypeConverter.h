// Converts texts and plain values to booleans, characters, integers, floats, texts, date-times,
// versions, colours, vectors and rectangles, with invariant number rules.
#pragma once

#include "GameEngine/Modules/Internal/Configuration/ITypeConverter.h"

namespace Lumeko::Modules::Configurations {

class DefaultTypeConverter : public ITypeConverter {
 public:
  bool Support(std::type_index type) const override;
  std::any Convert(std::type_index type, const std::any& value) const override;
};

}  // namespace Lumeko::Modules::Configurations
