// The cipher settings, read once at start from one named place: the file "security.properties" in the
// folder the player passes (its data folder). Lines are key=value; "#" starts a comment.
//
//   prefs.aesKey=<16, 24 or 32 characters>   the preference files' AES key   (default: the built-in key)
//   prefs.aesIV=<16 characters>              their AES IV                    (default: the built-in IV)
//   script.xxteaKey=<text>                   the script files' XXTEA key     (default: "wqpz")
//
// A missing file or key keeps the default, so files written before open as they did. A value of a wrong
// size is reported by its key only and ignored. No value is ever logged.
#pragma once

#include <string>

namespace Lumeko::Prefs {

class SecuritySettings {
 public:
  static constexpr const char* FileName = "security.properties";

  // Applies the settings of `folder`/security.properties; false when some setting was refused.
  static bool LoadFrom(const std::string& folder);
  // Puts the built-in defaults back (tests only).
  static void ResetForTests();
};

}  // namespace Lumeko::Prefs
