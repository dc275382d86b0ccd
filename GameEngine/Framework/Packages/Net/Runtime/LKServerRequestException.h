// A failed relayed server request; the message is the failure's info text.
#pragma once

#include <stdexcept>

namespace Lumeko::Net {

class LKServerRequestException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace Lumeko::Net
