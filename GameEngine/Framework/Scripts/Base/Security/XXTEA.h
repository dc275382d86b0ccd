// The script runtime's XXTEA facade: the cryptograph's static operations, without a default key.
#pragma once

#include "GameEngine/Framework/Scripts/Base/Security/XxteaCryptograph.h"

namespace Lumeko::Framework::XLuas::Security {

// The class holds no state: each template forwards to the XxteaCryptograph overload that fits the
// argument types, so bytes and text can be mixed freely. No member calls a one-argument form, so
// SetDefaultKey has no effect here.
class XXTEA {
 public:
  using Cryptograph = Lumeko::Framework::Base::Security::Cryptography::XxteaCryptograph;
  template <class D, class K>
  static auto Encrypt(const D& data, const K& key) { return Cryptograph::Encrypt(data, key); }
  template <class D, class K>
  static auto EncryptToBase64String(const D& data, const K& key) { return Cryptograph::EncryptToBase64String(data, key); }
  // The optional comes back empty when the length test fails; empty input gives a present but
  // empty block.
  template <class D, class K>
  static auto Decrypt(const D& data, const K& key) { return Cryptograph::Decrypt(data, key); }
  template <class D, class K>
  static auto DecryptBase64String(const D& data, const K& key) { return Cryptograph::DecryptBase64String(data, key); }
  template <class D, class K>
  static auto DecryptToString(const D& data, const K& key) { return Cryptograph::DecryptToString(data, key); }
  // Bad Base64 and a failed length test surface as different exceptions.
  template <class D, class K>
  static auto DecryptBase64StringToString(const D& data, const K& key) {
    return Cryptograph::DecryptBase64StringToString(data, key);
  }
};

}  // namespace Lumeko::Framework::XLuas::Security
