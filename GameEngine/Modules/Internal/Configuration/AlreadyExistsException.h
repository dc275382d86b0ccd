// A key added twice.
#pragma once

#include <stdexcept>
#include <string>

namespace Lumeko::Modules::Configurations {

// Gives a duplicate key its own exception type, catchable as std::runtime_error, with a default
// message.
class AlreadyExistsException : public std::runtime_error {
 public:
  explicit AlreadyExistsException(const std::string& message = "The item already exists.") : std::runtime_error(message) {}
};

}  // namespace Lumeko::Modules::Configurations
