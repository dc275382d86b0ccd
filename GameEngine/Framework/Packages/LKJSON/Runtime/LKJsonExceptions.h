// The JSON library's two failures, each with its fixed message and the cause that raised it.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace Lumeko {

class LKJsonException : public std::runtime_error {
 public:
  LKJsonException(const char* message, std::exception_ptr cause) : std::runtime_error(message), cause_(std::move(cause)) {}
  const std::exception_ptr& InnerException() const { return cause_; }
  // The cause's text ("" when there is none).
  std::string CauseText() const;

 private:
  std::exception_ptr cause_;
};

class LKJsonDeserializeException : public LKJsonException {
 public:
  static constexpr const char* kMessage = "无法反序列化当前json字符串";
  explicit LKJsonDeserializeException(std::exception_ptr cause) : LKJsonException(kMessage, std::move(cause)) {}
};

class LKJsonSerializeException : public LKJsonException {
 public:
  static constexpr const char* kMessage = "无法将当前对象序列化成json";
  explicit LKJsonSerializeException(std::exception_ptr cause) : LKJsonException(kMessage, std::move(cause)) {}
};

}  // namespace Lumeko
