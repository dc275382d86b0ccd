// A failed HTTP exchange: the server's error body, or the cancellation or transport failure text.
#pragma once

#include <stdexcept>

namespace Lumeko::Net {

class HttpRequestException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace Lumeko::Net
