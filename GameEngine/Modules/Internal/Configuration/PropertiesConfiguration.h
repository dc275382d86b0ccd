// A store read from key=value lines: "#" and "//" comments, blank lines skipped, split at the first "=".
// There are no escapes, quoting or continuation lines. Loading stops at the first bad line; the pairs
// read before it stay.
#pragma once

#include <string_view>

#include "GameEngine/Modules/Internal/Configuration/MemoryConfiguration.h"

namespace Lumeko::Modules::Configurations {

class PropertiesConfiguration : public MemoryConfiguration {
 public:
  PropertiesConfiguration() = default;
  explicit PropertiesConfiguration(std::string_view text) { Load(text); }

  // Fails with "This line is not formatted correctly.line:{0}" (FormatException) or
  // "This key already exists.line:{0}" (AlreadyExistsException).
  void Load(std::string_view text);
};

}  // namespace Lumeko::Modules::Configurations
