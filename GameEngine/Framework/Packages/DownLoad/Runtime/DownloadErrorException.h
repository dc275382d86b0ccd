// The one failure value a download handle reports: a kind and a fixed message.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/ErrorType.h"

namespace Lumeko::DownLoad {

class DownloadErrorException : public std::runtime_error {
 public:
  DownloadErrorException(ErrorType errType, std::string message);
  DownloadErrorException(ErrorType errType, std::string message, std::exception_ptr innerException);

  ErrorType GetErrorType() const { return errorType_; }
  // "[{kind}] {message}"; what() gives the same text.
  const std::string& Message() const { return message_; }
  // The message as given at construction.
  const std::string& RawMessage() const { return raw_; }
  std::exception_ptr InnerException() const { return inner_; }

 private:
  ErrorType errorType_;
  std::string raw_;
  std::string message_;
  std::exception_ptr inner_;
};

using DownloadError = std::shared_ptr<const DownloadErrorException>;

}  // namespace Lumeko::DownLoad
