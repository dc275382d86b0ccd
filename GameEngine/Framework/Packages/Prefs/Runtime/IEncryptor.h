// The preference stores' file cipher (not the script cryptograph's interfaces).
#pragma once

#include "Platform/Crypto/Bytes.h"

namespace Lumeko::Prefs {

class IEncryptor {
 public:
  virtual ~IEncryptor() = default;
  virtual Engine::Crypto::Bytes Encode(Engine::Crypto::ByteView plain) const = 0;
  // Throws Engine::Crypto::CryptoError for text that does not decrypt.
  virtual Engine::Crypto::Bytes Decode(Engine::Crypto::ByteView cipher) const = 0;
};

}  // namespace Lumeko::Prefs
