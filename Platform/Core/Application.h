// Process-wide application facts and settings, and the focus, pause and quit events. Main-thread only.
//
// Paths are set by the player's command line. streamingAssetsPath is exactly
// "jar:file://" + dataPath + "!/assets" (no trailing slash), the form the package reader strips.
#pragma once

#include <string>

namespace Engine {

enum class RuntimePlatform { Android = 11 };

class Application {
 public:
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);  // default 60; <= 0 means unpaced

  static const std::string& persistentDataPath();
  static void SetPersistentDataPath(std::string path);
  static const std::string& dataPath();  // the package archive
  static void SetDataPath(std::string path);
  static const std::string& temporaryCachePath();
  static void SetTemporaryCachePath(std::string path);
  static std::string streamingAssetsPath();

  static bool isMobilePlatform() { return true; }
  static bool isEditor() { return false; }
  static RuntimePlatform platform() { return RuntimePlatform::Android; }
  static std::string platformName() { return "Android"; }
  // The system language's name ("English", "ChineseSimplified", ...); default "English".
  static const std::string& systemLanguage();
  static void SetSystemLanguage(std::string name);
  static const std::string& version();  // default "1.0.0"
  static void SetVersion(std::string version);

  // Raise OnApplicationFocus / OnApplicationPause on every enabled, active ScriptBehaviour when the
  // value changes.
  static bool isFocused();
  static void SetFocus(bool hasFocus);
  static bool isPaused();
  static void SetPause(bool paused);
  // Raises OnApplicationQuit (once) and asks the frame loop to stop after the current frame.
  static void Quit();
  static bool isQuitRequested();

  static void Reset();  // back to the start values
};

}  // namespace Engine
