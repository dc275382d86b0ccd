/*
 * Gives each failure kind its text and builds the exception's message from it, so Timeout with "x"
 * reads "[Timeout] x".
 */
#include "GameEngine/Framework/Packages/DownLoad/Runtime/ErrorType.h"

#include "GameEngine/Framework/Packages/DownLoad/Runtime/DownloadErrorException.h"

namespace Lumeko::DownLoad {

std::string ErrorTypeName(ErrorType type) {
  switch (type) {
    case ErrorType::UnKown: return "UnKown";
    case ErrorType::Cancelled: return "Cancelled";
    case ErrorType::Timeout: return "Timeout";
    case ErrorType::HttpError: return "HttpError";
    case ErrorType::NetworkError: return "NetworkError";
    case ErrorType::StorageIOError: return "StorageIOError";
    case ErrorType::ChecksumMismatch: return "ChecksumMismatch";
    case ErrorType::InternalError: return "InternalError";
    case ErrorType::OptionNotSupported: return "OptionNotSupported";
    case ErrorType::DataEmpty: return "DataEmpty";
  }
  // Reached only by a value outside the enum: 42 cast to ErrorType gives "42".
  return std::to_string(static_cast<std::int32_t>(type));
}

namespace {
std::string Compose(ErrorType t, const std::string& m) {
  return "[" + ErrorTypeName(t) + "] " + m;
}
}  // namespace

DownloadErrorException::DownloadErrorException(ErrorType errType, std::string message)
    : DownloadErrorException(errType, std::move(message), nullptr) {}

// The base class is initialised first, so Compose reads message before raw_ takes it over by move.
// message_ then copies the composed text from what(), which keeps the two identical.
DownloadErrorException::DownloadErrorException(ErrorType errType, std::string message, std::exception_ptr inner)
    : std::runtime_error(Compose(errType, message)),
      errorType_(errType),
      raw_(std::move(message)),
      message_(what()),
      inner_(std::move(inner)) {}

}  // namespace Lumeko::DownLoad
