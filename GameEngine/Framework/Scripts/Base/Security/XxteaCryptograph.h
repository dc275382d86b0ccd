// XXTEA (Corrected Block TEA) over byte blocks, framed with a trailing length word; the script
// loaders decipher ".lua.bytes" files with it under the default key.
//
// Invariants:
//  - Keys are cut or zero-padded to 16 bytes; texts are taken as their UTF-8 bytes.
//  - Encrypt appends the length word, so cipher text is 4 * (ceil(L / 4) + 1) bytes; empty stays empty.
//  - Decrypt gives none unless the stored length fits the word count (4W - 7 <= m <= 4W - 4).
//  - The default key is a setting (SetDefaultKey); it is never logged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "GameEngine/Framework/Scripts/Base/Security/IDecryptor.h"
#include "GameEngine/Framework/Scripts/Base/Security/IEncryptor.h"
#include "Platform/Crypto/Bytes.h"

namespace Lumeko::Framework::Base::Security::Cryptography {

class XxteaCryptograph : public IDecryptor, public IEncryptor {
 public:
  using Bytes = Engine::Crypto::Bytes;
  using ByteView = Engine::Crypto::ByteView;

  static constexpr std::uint32_t delta = 0x9E3779B9u;
  static constexpr const char* DefaultKeyValue = "wqpz";

  std::string AlgorithmName() const override { return "Xxtea"; }
  Bytes Encrypt(ByteView buffer) const override;                  // under the default key
  std::optional<Bytes> Decrypt(ByteView buffer) const override;   // under the default key

  // The default key text; "wqpz" until the settings say otherwise.
  static std::string DefaultKey();
  static void SetDefaultKey(std::string key);

  static Bytes Encrypt(ByteView data, ByteView key);
  static Bytes Encrypt(std::string_view data, ByteView key);
  static Bytes Encrypt(ByteView data, std::string_view key);
  static Bytes Encrypt(std::string_view data, std::string_view key);
  static std::string EncryptToBase64String(ByteView data, ByteView key);
  static std::string EncryptToBase64String(std::string_view data, ByteView key);
  static std::string EncryptToBase64String(ByteView data, std::string_view key);
  static std::string EncryptToBase64String(std::string_view data, std::string_view key);

  static std::optional<Bytes> Decrypt(ByteView data, ByteView key);
  static std::optional<Bytes> Decrypt(ByteView data, std::string_view key);
  // Base64 that does not decode throws Engine::Crypto::FormatError.
  static std::optional<Bytes> DecryptBase64String(std::string_view data, ByteView key);
  static std::optional<Bytes> DecryptBase64String(std::string_view data, std::string_view key);
  // The text forms throw Engine::ArgumentNullException when the framing test fails.
  static std::string DecryptToString(ByteView data, ByteView key);
  static std::string DecryptToString(ByteView data, std::string_view key);
  static std::string DecryptBase64StringToString(std::string_view data, ByteView key);
  static std::string DecryptBase64StringToString(std::string_view data, std::string_view key);
};

}  // namespace Lumeko::Framework::Base::Security::Cryptography
