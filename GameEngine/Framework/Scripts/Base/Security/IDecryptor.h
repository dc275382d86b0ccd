// The cryptograph's deciphering side; none when the cipher text does not frame.
#pragma once

#include <optional>
#include <string>

#include "Platform/Crypto/Bytes.h"

namespace Lumeko::Framework::Base::Security::Cryptography {

class IDecryptor {
 public:
  virtual ~IDecryptor() = default;
  virtual std::string AlgorithmName() const = 0;
  virtual std::optional<Engine::Crypto::Bytes> Decrypt(Engine::Crypto::ByteView buffer) const = 0;
};

}  // namespace Lumeko::Framework::Base::Security::Cryptography
