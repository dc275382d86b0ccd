// AES-CBC with PKCS7 padding over a whole store file; one IV serves every file.
//
// The default key and IV are settings (SecuritySettings); their built-in values open the files the app
// has always written. They are never logged.
#pragma once

#include <optional>
#include <string>

#include "GameEngine/Framework/Packages/Prefs/Runtime/IEncryptor.h"

namespace Lumeko::Prefs {

class DefaultEncryptor : public IEncryptor {
 public:
  static constexpr std::size_t IV_SIZE = 16;
  static constexpr const char* BuiltInKey = "Pq3Rv8sKx2LmZt7N";
  static constexpr const char* BuiltInIV = "hG6dYw1QbE9cVu4J";

  // A missing key or IV takes the current default. Throws Engine::ArgumentException "The 'IV' must be
  // 16byte!" or "The 'Key' must be 16byte 24byte or 32byte!" (the IV is tested first).
  explicit DefaultEncryptor(std::optional<Engine::Crypto::Bytes> key = std::nullopt,
                            std::optional<Engine::Crypto::Bytes> iv = std::nullopt);

  Engine::Crypto::Bytes Encode(Engine::Crypto::ByteView plain) const override;
  Engine::Crypto::Bytes Decode(Engine::Crypto::ByteView cipher) const override;

  static Engine::Crypto::Bytes DEFAULT_KEY();
  static Engine::Crypto::Bytes DEFAULT_IV();
  // Replaces the defaults for encryptors made afterwards; the same size rules apply.
  static void SetDefaults(Engine::Crypto::Bytes key, Engine::Crypto::Bytes iv);

 private:
  Engine::Crypto::Bytes key_;
  Engine::Crypto::Bytes iv_;
};

}  // namespace Lumeko::Prefs
