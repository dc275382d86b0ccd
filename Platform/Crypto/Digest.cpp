/*
 * Computes MD5 or SHA-1 through an OpenSSL digest context that each object owns. The constructor
 * initialises the context, Update feeds it, and Final reads the result and initialises it again
 * for the next message. The static helpers run that sequence once over a whole buffer.
 */
#include "Platform/Crypto/Digest.h"

#include "Platform/Crypto/CryptoError.h"
#include "Platform/Crypto/Libcrypto.h"

namespace Engine::Crypto {

// Only a context the table made reaches here, so the table is loaded.
void Digest::CtxFree::operator()(evp_md_ctx_st* c) const { Detail::Libcrypto().EVP_MD_CTX_free(c); }

Digest::Digest(Algorithm algorithm) : algorithm_(algorithm), ctx_(Detail::Libcrypto().EVP_MD_CTX_new()) {
  if (!ctx_) throw CryptoError("digest: out of memory");
  Restart();
}

Digest::~Digest() = default;
// The context moves along, so the source is left without one and may only be destroyed or assigned
// to.
Digest::Digest(Digest&&) noexcept = default;
Digest& Digest::operator=(Digest&&) noexcept = default;

void Digest::Restart() {
  const Detail::LibcryptoApi& evp = Detail::Libcrypto();
  const EVP_MD* md = algorithm_ == Algorithm::Md5 ? evp.EVP_md5() : evp.EVP_sha1();
  if (evp.EVP_DigestInit_ex(ctx_.get(), md, nullptr) != 1) throw CryptoError("digest: init failed");
}

void Digest::Update(ByteView data) {
  // An empty view may carry a null pointer and adds nothing to the digest, so the call is skipped.
  if (!data.empty() && Detail::Libcrypto().EVP_DigestUpdate(ctx_.get(), data.data(), data.size()) != 1) {
    throw CryptoError("digest: update failed");
  }
}

Bytes Digest::Final() {
  // Sized for the largest digest, then cut to the n bytes written: 16 for MD5, 20 for SHA-1.
  Bytes out(EVP_MAX_MD_SIZE);
  unsigned int n = 0;
  if (Detail::Libcrypto().EVP_DigestFinal_ex(ctx_.get(), out.data(), &n) != 1) throw CryptoError("digest: final failed");
  out.resize(n);
  Restart();
  return out;
}

Bytes Digest::Md5(ByteView data) {
  Digest d(Algorithm::Md5);
  d.Update(data);
  return d.Final();
}

Bytes Digest::Sha1(ByteView data) {
  Digest d(Algorithm::Sha1);
  d.Update(data);
  return d.Final();
}

std::string Digest::ToHex(ByteView digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s;
  s.reserve(digest.size() * 2);
  for (auto b : digest) {
    // High half first: 0xAF gives 10 and 15, written "af".
    s.push_back(kHex[b >> 4]);
    s.push_back(kHex[b & 15]);
  }
  return s;
}

}  // namespace Engine::Crypto
