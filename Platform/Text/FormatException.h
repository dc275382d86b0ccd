// The failure of a format text that does not fit its arguments, or of a text that is not a number.
#pragma once

#include <stdexcept>
#include <string>

namespace Engine::Text {

class FormatException : public std::runtime_error {
 public:
  explicit FormatException(const std::string& message = "Input string was not in a correct format.")
      : std::runtime_error(message) {}
};

}  // namespace Engine::Text
