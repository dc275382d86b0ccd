/*
 * A function-local static keeps the one loader, and its lambda expands the function list again so
 * that every field declared in the table is bound.
 */
#include "Platform/Crypto/Libcrypto.h"

#include "Platform/Crypto/CryptoError.h"

namespace Engine::Crypto::Detail {

const LibcryptoApi& Libcrypto() {
  static LazyLibrary<LibcryptoApi> lib("libcrypto.so.3", [](SharedLibrary& l, LibcryptoApi& a) {
    LUMEKO_LIBCRYPTO_FUNCTIONS(LUMEKO_LIBRARY_BIND)
  });
  return lib.Require([](const std::string& why) { return CryptoError(why); });
}

}  // namespace Engine::Crypto::Detail
