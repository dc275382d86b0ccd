// MD5 and SHA-1 digests over OpenSSL, whole or fed in pieces (files of downloads are hashed by chunk).
#pragma once

#include <memory>
#include <string>

#include "Platform/Crypto/Bytes.h"

struct evp_md_ctx_st;

namespace Engine::Crypto {

class Digest {
 public:
  enum class Algorithm { Md5, Sha1 };

  explicit Digest(Algorithm algorithm);
  ~Digest();
  Digest(Digest&&) noexcept;
  Digest& operator=(Digest&&) noexcept;

  void Update(ByteView data);
  // The digest of everything fed so far; the object then starts over.
  Bytes Final();

  static Bytes Md5(ByteView data);
  static Bytes Sha1(ByteView data);
  // Lower-case hexadecimal, two digits per byte.
  static std::string ToHex(ByteView digest);

 private:
  struct CtxFree {
    void operator()(evp_md_ctx_st* c) const;
  };
  Algorithm algorithm_;
  std::unique_ptr<evp_md_ctx_st, CtxFree> ctx_;
  void Restart();
};

}  // namespace Engine::Crypto
