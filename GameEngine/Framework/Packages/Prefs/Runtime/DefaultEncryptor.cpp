/*
 * Encrypts and decrypts whole byte blocks with AES-CBC under a key and IV fixed at construction.
 * Process-wide defaults, guarded by one mutex, fill in whichever of the two the caller leaves out.
 */
#include "GameEngine/Framework/Packages/Prefs/Runtime/DefaultEncryptor.h"

#include <mutex>

#include "Platform/Crypto/Aes.h"
#include "Platform/Text/ArgumentException.h"

namespace Lumeko::Prefs {
namespace {

using Engine::Crypto::Bytes;

struct Defaults {
  std::mutex mutex;
  Bytes key = Engine::Crypto::ToBytes(DefaultEncryptor::BuiltInKey);
  Bytes iv = Engine::Crypto::ToBytes(DefaultEncryptor::BuiltInIV);
};

// Built on first use, so encryptors made during static initialization of other files also find the
// defaults ready.
Defaults& D() {
  static Defaults d;
  return d;
}

void Check(const Bytes& key, const Bytes& iv) {
  if (iv.size() != DefaultEncryptor::IV_SIZE) throw Engine::ArgumentException("The 'IV' must be 16byte!");
  if (key.size() != 16 && key.size() != 24 && key.size() != 32) {
    throw Engine::ArgumentException("The 'Key' must be 16byte 24byte or 32byte!");
  }
}

}  // namespace

DefaultEncryptor::DefaultEncryptor(std::optional<Bytes> key, std::optional<Bytes> iv)
    : key_(key ? std::move(*key) : DEFAULT_KEY()), iv_(iv ? std::move(*iv) : DEFAULT_IV()) {
  // Runs after the defaults are filled in, so what is checked is what Encode and Decode will use.
  Check(key_, iv_);
}

Bytes DefaultEncryptor::Encode(Engine::Crypto::ByteView plain) const { return Engine::Crypto::Aes::EncryptCbc(key_, iv_, plain); }
Bytes DefaultEncryptor::Decode(Engine::Crypto::ByteView cipher) const { return Engine::Crypto::Aes::DecryptCbc(key_, iv_, cipher); }

Bytes DefaultEncryptor::DEFAULT_KEY() {
  // The copy to return is made while the lock is held, so a concurrent SetDefaults cannot change
  // the bytes halfway.
  std::lock_guard lock(D().mutex);
  return D().key;
}

Bytes DefaultEncryptor::DEFAULT_IV() {
  std::lock_guard lock(D().mutex);
  return D().iv;
}

void DefaultEncryptor::SetDefaults(Bytes key, Bytes iv) {
  // Checked before anything is assigned: a wrong size throws and both old defaults stay.
  Check(key, iv);
  std::lock_guard lock(D().mutex);
  D().key = std::move(key);
  D().iv = std::move(iv);
}

}  // namespace Lumeko::Prefs
