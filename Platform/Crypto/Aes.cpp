/*
 * Encrypts and decrypts whole buffers through OpenSSL's EVP cipher interface. Both public methods
 * go through one routine that checks sizes, picks the cipher from the key length, and runs init,
 * update and final on a fresh context. No state is kept between calls, and failures are thrown as
 * CryptoError.
 */
#include "Platform/Crypto/Aes.h"

#include <limits>
#include <memory>

#include "Platform/Crypto/CryptoError.h"
#include "Platform/Crypto/Libcrypto.h"

namespace Engine::Crypto {
namespace {

struct CtxFree {
  // Only a context the table made reaches here, so the table is loaded.
  void operator()(EVP_CIPHER_CTX* c) const { Detail::Libcrypto().EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

const EVP_CIPHER* CipherFor(const Detail::LibcryptoApi& evp, std::size_t keySize) {
  switch (keySize) {
    case 16: return evp.EVP_aes_128_cbc();
    case 24: return evp.EVP_aes_192_cbc();
    case 32: return evp.EVP_aes_256_cbc();
    default: throw CryptoError("AES key must be 16, 24 or 32 bytes");
  }
}

Bytes Run(bool encrypt, ByteView key, ByteView iv, ByteView in) {
  const Detail::LibcryptoApi& evp = Detail::Libcrypto();
  const EVP_CIPHER* cipher = CipherFor(evp, key.size());
  if (iv.size() != Aes::BlockSize) throw CryptoError("AES IV must be 16 bytes");
  // EVP counts lengths in int, and the output can exceed the input by a block, so the limit leaves
  // room for two blocks.
  if (in.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() - 2 * Aes::BlockSize)) {
    throw CryptoError("AES input too large");
  }
  CipherCtx ctx(evp.EVP_CIPHER_CTX_new());
  if (!ctx) throw CryptoError("AES: out of memory");
  if (evp.EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1) {
    throw CryptoError("AES: init failed");
  }
  // Padding adds 1 to 16 bytes: 20 bytes of input give 32, and 16 also give 32.
  Bytes out(in.size() + Aes::BlockSize);
  int n = 0;
  if (evp.EVP_CipherUpdate(ctx.get(), out.data(), &n, in.data(), static_cast<int>(in.size())) != 1) {
    throw CryptoError("AES: transform failed");
  }
  int tail = 0;
  // Writes the last block after the n bytes already produced; when decrypting, this is where the
  // padding is checked and removed.
  if (evp.EVP_CipherFinal_ex(ctx.get(), out.data() + n, &tail) != 1) {
    throw CryptoError(encrypt ? "AES: final block failed" : "AES: bad padding or length");
  }
  out.resize(static_cast<std::size_t>(n + tail));
  return out;
}

}  // namespace

Bytes Aes::EncryptCbc(ByteView key, ByteView iv, ByteView plain) { return Run(true, key, iv, plain); }
Bytes Aes::DecryptCbc(ByteView key, ByteView iv, ByteView cipher) { return Run(false, key, iv, cipher); }

}  // namespace Engine::Crypto
