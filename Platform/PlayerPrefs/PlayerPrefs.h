// The engine's player-preferences store: texts, floats and ints by key, kept in one small file.
//
// Invariants:
//  - Values live in memory; Save writes them all to "<folder>/playerprefs.dat" through
//    Engine::Files::ReplaceFile, so the old file stays whole until the new one is complete. A save
//    that would write what the file already holds (as loaded or last saved) writes nothing.
//  - Each key holds one kind of value; a getter of another kind answers its default.
//  - The folder is set once at start (the persistent data folder); SetFolder loads what is there.
//    A file that does not read back whole is logged, renamed aside to "playerprefs.dat.bad" and the
//    entries read before the damage are kept. Without a folder nothing is written.
//  - Everything here is thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace Engine {

class PlayerPrefs {
 public:
  static constexpr const char* FileName = "playerprefs.dat";

  static void SetFolder(const std::string& folder);
  static std::string Folder();

  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();

  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static void SetString(std::string_view key, std::string_view value);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static void SetFloat(std::string_view key, float value);
  static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetInt(std::string_view key, int value);

  // Writes the file; false (and a logged error) when it cannot, or when no folder is set.
  static bool Save();

  // Forgets the folder and every value in memory (tests only).
  static void ResetForTests();
};

}  // namespace Engine
