// AES in CBC mode with PKCS7 padding over OpenSSL; keys of 16, 24 or 32 bytes, a 16-byte IV.
#pragma once

#include "Platform/Crypto/Bytes.h"

namespace Engine::Crypto {

class Aes {
 public:
  static constexpr std::size_t BlockSize = 16;

  // Both throw CryptoError for a key or IV of a wrong size; Decrypt also for input that is not a
  // whole number of blocks or whose padding is wrong (a wrong key almost always shows this way).
  static Bytes EncryptCbc(ByteView key, ByteView iv, ByteView plain);
  static Bytes DecryptCbc(ByteView key, ByteView iv, ByteView cipher);
};

}  // namespace Engine::Crypto
