// The failures of inspector values: a value of the wrong type, and a kind that has no such form.
#pragma once

#include <stdexcept>

namespace Lumeko::Framework::XLuas {

class InvalidCastException : public std::runtime_error {
 public:
  InvalidCastException() : std::runtime_error("Specified cast is not valid.") {}
};

class NotSupportedException : public std::runtime_error {
 public:
  NotSupportedException() : std::runtime_error("Specified method is not supported.") {}
};

}  // namespace Lumeko::Framework::XLuas
