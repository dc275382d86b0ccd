// The failure raised by the type registry: a missing member, a wrong argument count or an unconvertible value.
#pragma once

#include <stdexcept>
#include <string>

namespace Engine::Reflection {

class ReflectionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A member or target that is absent where the caller said it must exist (the null-reference error).
class NullReferenceError : public ReflectionError {
 public:
  using ReflectionError::ReflectionError;
};

}  // namespace Engine::Reflection
