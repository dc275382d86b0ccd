// The host-side form of a Lua error: its message and the Lua stack trace where it was raised.
#pragma once

#include <stdexcept>
#include <string>

namespace Engine::Lua {

class LuaException : public std::runtime_error {
 public:
  explicit LuaException(const std::string& message, std::string stackTrace = {})
      : std::runtime_error(message), stackTrace_(std::move(stackTrace)) {}
  // "stack traceback:\n\t..." as Lua writes it; empty for errors raised by the host side itself.
  const std::string& StackTrace() const { return stackTrace_; }

 private:
  std::string stackTrace_;
};

}  // namespace Engine::Lua
