// The app manifest's meta-data entries. A failed lookup or read is logged as an exception and gives
// false, 0, 0 or "" (not the caller's default).
#pragma once

#include <string>

namespace Lumeko::Modules::Data {

class ApplicationMetadata {
 public:
  static bool GetBoolean(const std::string& key, bool defaultValue);
  static int GetInt(const std::string& key, int defaultValue);
  static float GetFloat(const std::string& key, float defaultValue);
  static std::string GetString(const std::string& key, const std::string& defaultValue);
  // Looks the manifest up again on the next read (tests).
  static void ResetForTests();
};

}  // namespace Lumeko::Modules::Data
