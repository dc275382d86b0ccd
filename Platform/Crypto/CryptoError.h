// The failure every Platform/Crypto operation raises: bad key or IV sizes, bad padding, bad Base64.
#pragma once

#include <stdexcept>
#include <string>

namespace Engine::Crypto {

class CryptoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Text that is not Base64 (the platform's format error).
class FormatError : public CryptoError {
 public:
  using CryptoError::CryptoError;
};

}  // namespace Engine::Crypto
