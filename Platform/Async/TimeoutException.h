// The failure of an operation that ran out of its time limit.
#pragma once

#include <stdexcept>
#include <string>

namespace Engine::Async {

class TimeoutException : public std::runtime_error {
 public:
  explicit TimeoutException(const std::string& message = "The operation has timed out.")
      : std::runtime_error(message) {}
};

}  // namespace Engine::Async
