// Kinds of download failures, with the values callers compare against.
#pragma once

#include <cstdint>
#include <string>

namespace Lumeko::DownLoad {

enum class ErrorType : std::int32_t {
  UnKown = -1,  // never raised by the engine; callers use it
  Cancelled = 0,
  Timeout = 1,
  HttpError = 2,
  NetworkError = 3,
  StorageIOError = 4,
  ChecksumMismatch = 5,
  InternalError = 6,
  OptionNotSupported = 7,
  DataEmpty = 8,  // never raised by the engine; callers use it
};

// The value's name, or its number when it has none.
std::string ErrorTypeName(ErrorType type);

}  // namespace Lumeko::DownLoad
