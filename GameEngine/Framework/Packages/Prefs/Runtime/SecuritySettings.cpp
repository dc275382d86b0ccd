/*
 * Parses the settings file line by line and hands the results to the static defaults of the two
 * ciphers. The AES key and IV are collected in locals and set together after the last line, while
 * the XXTEA key is applied as soon as its line is read.
 */
#include "GameEngine/Framework/Packages/Prefs/Runtime/SecuritySettings.h"

#include <fstream>

#include "GameEngine/Framework/Packages/Prefs/Runtime/DefaultEncryptor.h"
#include "GameEngine/Framework/Scripts/Base/Security/XxteaCryptograph.h"
#include "Platform/Log/Debug.h"

namespace Lumeko::Prefs {
namespace {

// The carriage return is stripped because getline can leave it on a line with Windows endings,
// where a 16-byte key would measure 17 and be refused.
std::string Trim(const std::string& s) {
  std::size_t a = s.find_first_not_of(" \t\r");
  std::size_t b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

}  // namespace

bool SecuritySettings::LoadFrom(const std::string& folder) {
  std::ifstream in(folder + "/" + FileName);
  // Having no file counts as success; false is kept for a value that was refused.
  if (!in) return true;
  Engine::Crypto::Bytes key = DefaultEncryptor::DEFAULT_KEY(), iv = DefaultEncryptor::DEFAULT_IV();
  bool ok = true;
  for (std::string line; std::getline(in, line);) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    // Splits at the first "=", so a value may itself contain "=". A "#" inside a value is kept
    // too, since only one at the start of a line makes a comment.
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string name = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
    if (name == "prefs.aesKey") {
      // The AES key lengths, counted in bytes: a non-ASCII character in UTF-8 takes more than one.
      if (value.size() == 16 || value.size() == 24 || value.size() == 32) {
        key = Engine::Crypto::ToBytes(value);
      } else {
        Engine::Debug::LogError("security settings: prefs.aesKey must be 16, 24 or 32 bytes; the default stays");
        ok = false;
      }
    } else if (name == "prefs.aesIV") {
      if (value.size() == 16) {
        iv = Engine::Crypto::ToBytes(value);
      } else {
        Engine::Debug::LogError("security settings: prefs.aesIV must be 16 bytes; the default stays");
        ok = false;
      }
    } else if (name == "script.xxteaKey") {
      Lumeko::Framework::Base::Security::Cryptography::XxteaCryptograph::SetDefaultKey(value);
    }
  }
  DefaultEncryptor::SetDefaults(std::move(key), std::move(iv));
  return ok;
}

void SecuritySettings::ResetForTests() {
  DefaultEncryptor::SetDefaults(Engine::Crypto::ToBytes(DefaultEncryptor::BuiltInKey), Engine::Crypto::ToBytes(DefaultEncryptor::BuiltInIV));
  Lumeko::Framework::Base::Security::Cryptography::XxteaCryptograph::SetDefaultKey(
      Lumeko::Framework::Base::Security::Cryptography::XxteaCryptograph::DefaultKeyValue);
}

}  // namespace Lumeko::Prefs
