// The general failures of bad arguments and unsupported operations, with the parameter name kept apart.
#pragma once

#include <stdexcept>
#include <string>

namespace Engine {

// what() holds the message alone. The parameter name is read through ParamName() and is empty when
// none was given.
class ArgumentException : public std::invalid_argument {
 public:
  explicit ArgumentException(const std::string& message, std::string paramName = {})
      : std::invalid_argument(message), paramName_(std::move(paramName)) {}
  const std::string& ParamName() const { return paramName_; }

 private:
  std::string paramName_;
};

// The name comes first here, the reverse of the base class: a single string is the parameter name,
// not the message.
class ArgumentNullException : public ArgumentException {
 public:
  explicit ArgumentNullException(std::string paramName, const std::string& message = "Value cannot be null.")
      : ArgumentException(message, std::move(paramName)) {}
};

// Not an ArgumentException, so a handler for bad arguments does not catch it.
class NotSupportedException : public std::logic_error {
 public:
  explicit NotSupportedException(const std::string& message = "Specified method is not supported.")
      : std::logic_error(message) {}
};

class InvalidOperationException : public std::logic_error {
 public:
  explicit InvalidOperationException(const std::string& message) : std::logic_error(message) {}
};

}  // namespace Engine
