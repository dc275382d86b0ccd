// The cryptograph's encrypting side (not the preference stores' encryptor).
#pragma once

#include <string>

#include "Platform/Crypto/Bytes.h"

namespace Lumeko::Framework::Base::Security::Cryptography {

class IEncryptor {
 public:
  virtual ~IEncryptor() = default;
  virtual std::string AlgorithmName() const = 0;
  virtual Engine::Crypto::Bytes Encrypt(Engine::Crypto::ByteView buffer) const = 0;
};

}  // namespace Lumeko::Framework::Base::Security::Cryptography
