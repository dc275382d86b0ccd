// Process-wide app state, set at start-up and read directly by many parts.
//
// Main thread only; Initialize runs its work once per process.
#pragma once

#include <string>

#include "Platform/Core/Vector2.h"

namespace Lumeko::App {

class Info {
 public:
  static inline std::string Lang = "en";      // short language code
  static inline bool IsDebug = false;
  static inline Engine::Vector2 m_screenSize{0, 0};  // (0, 0): ask the screen
  static inline std::string LuaHotFixPath;
  static inline int DeviceRamSize = 0;        // megabytes; 2048 until the host answers
  static inline bool SupportEngineProtocol = false;
  static inline std::string NetState;         // last network type from the host's "NetState" event

  // Reads the host's app configuration into UnionUtils.AppConfig and fills the fields above.
  // Throws when the host gives no configuration or one that is no JSON object; the once-flag stays set.
  static void Initialize();

  // The stored size; when either component is 0, the screen's current pixel size is stored first.
  static Engine::Vector2 ScreenSize();
  static void SetScreenSize(Engine::Vector2 size) { m_screenSize = size; }
  static bool IsLKPackage() { return true; }

  // Back to the start values (tests).
  static void ResetForTests();

 private:
  static void InitAppConfig();
  static inline bool _isInitialize = false;
};

}  // namespace Lumeko::App
