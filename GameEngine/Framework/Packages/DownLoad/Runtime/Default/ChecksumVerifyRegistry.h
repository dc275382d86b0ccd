// Verifier classes by lower-cased name ("md5", "sha1", "crc32"); a new verifier per download.
//
// The registry has no lock: the bootstrapper fills it on the main thread before downloads start.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/IChecksumVerifier.h"

namespace Lumeko::DownLoad::Default {

class ChecksumVerifyRegistry {
 public:
  using Factory = std::function<std::unique_ptr<IChecksumVerifier>()>;

  // A verifier class must implement IChecksumVerifier and be default-constructible; C++ checks both
  // when the registration is compiled.
  template <class T>
  static void Register(const std::optional<std::string>& type, bool overwrite = false) {
    static_assert(std::is_base_of_v<IChecksumVerifier, T>, "verifierType must implement IChecksumVerifier");
    static_assert(std::is_default_constructible_v<T>, "verifierType needs a public parameterless constructor");
    Register(type, [] { return std::unique_ptr<IChecksumVerifier>(std::make_unique<T>()); }, overwrite);
  }
  // Blank type: ArgumentNullException("type"); a name already present without overwrite:
  // InvalidOperationException "已经有相同type的ChecksumVerifier"; an empty factory:
  // ArgumentNullException("verifierType") (the old entry is already gone when overwriting).
  static void Register(const std::optional<std::string>& type, Factory factory, bool overwrite = false);

  // A new verifier, or null for a blank or unregistered name (letter case ignored).
  static std::unique_ptr<IChecksumVerifier> GetVerifier(const std::optional<std::string>& type);
  static void Purge();
};

// The comparison of a computed checksum with the expected one: ordinal, letter case ignored; none
// equals only none.
bool ChecksumEquals(const std::optional<std::string>& result, const std::optional<std::string>& expected);

// True for none, "" and texts of white space only.
bool IsBlank(const std::optional<std::string>& text);

}  // namespace Lumeko::DownLoad::Default
