// libcrypto's functions, opened on first use: most starts of the player hash and decrypt nothing.
#pragma once

#include <openssl/evp.h>

#include "Platform/SharedLibrary/SharedLibrary.h"

namespace Engine::Crypto::Detail {

#define LUMEKO_LIBCRYPTO_FUNCTIONS(X)                                                                  \
  X(EVP_CIPHER_CTX_new) X(EVP_CIPHER_CTX_free) X(EVP_aes_128_cbc) X(EVP_aes_192_cbc) X(EVP_aes_256_cbc) \
  X(EVP_CipherInit_ex) X(EVP_CipherUpdate) X(EVP_CipherFinal_ex) X(EVP_MD_CTX_new) X(EVP_MD_CTX_free)  \
  X(EVP_md5) X(EVP_sha1) X(EVP_DigestInit_ex) X(EVP_DigestUpdate) X(EVP_DigestFinal_ex)                 \
  X(EVP_EncodeBlock) X(EVP_DecodeBlock)

struct LibcryptoApi {
  LUMEKO_LIBCRYPTO_FUNCTIONS(LUMEKO_LIBRARY_FIELD)
};

// The table; throws CryptoError saying why when the library cannot be loaded.
const LibcryptoApi& Libcrypto();

}  // namespace Engine::Crypto::Detail
