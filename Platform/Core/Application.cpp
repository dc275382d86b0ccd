// Application facts, paths and the focus, pause and quit events.
#include "Platform/Core/Application.h"

#include "Platform/Core/Screen.h"
#include "Platform/Core/World.h"

namespace Engine {

namespace {

// Application::Reset replaces this struct as a whole, so the initialisers are the start values and
// a field added here is reset without further code.
struct AppState {
  int targetFrameRate = 60;
  std::string persistentDataPath, dataPath, temporaryCachePath;
  std::string systemLanguage = "English";
  std::string version = "1.0.0";
  bool focused = true, paused = false, quitRequested = false;
};

// A function-local static is built on first use, so it is ready even when called during another
// file's static initialisation.
AppState& A() {
  static AppState state;
  return state;
}

// Kept apart from AppState, so Application::Reset leaves it alone and Screen::Reset restores it.
int& SleepTimeoutValue() {
  static int value = SleepTimeout::SystemSetting;
  return value;
}

}  // namespace

int Application::targetFrameRate() { return A().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { A().targetFrameRate = fps; }
const std::string& Application::persistentDataPath() { return A().persistentDataPath; }
void Application::SetPersistentDataPath(std::string path) { A().persistentDataPath = std::move(path); }
const std::string& Application::dataPath() { return A().dataPath; }
void Application::SetDataPath(std::string path) { A().dataPath = std::move(path); }
const std::string& Application::temporaryCachePath() { return A().temporaryCachePath; }
void Application::SetTemporaryCachePath(std::string path) { A().temporaryCachePath = std::move(path); }
std::string Application::streamingAssetsPath() { return "jar:file://" + A().dataPath + "!/assets"; }
const std::string& Application::systemLanguage() { return A().systemLanguage; }
void Application::SetSystemLanguage(std::string name) { A().systemLanguage = std::move(name); }
const std::string& Application::version() { return A().version; }
void Application::SetVersion(std::string version) { A().version = std::move(version); }

bool Application::isFocused() { return A().focused; }
void Application::SetFocus(bool hasFocus) {
  if (A().focused == hasFocus) return;
  // Stored before the callbacks run, so a handler that reads isFocused sees the new value, and one
  // that sets the same value again returns at once. SetPause follows the same order.
  A().focused = hasFocus;
  World::ForEachActiveBehaviour([&](ScriptBehaviour& b) { World::CallFocus(b, hasFocus); });
}

bool Application::isPaused() { return A().paused; }
void Application::SetPause(bool paused) {
  if (A().paused == paused) return;
  A().paused = paused;
  World::ForEachActiveBehaviour([&](ScriptBehaviour& b) { World::CallPause(b, paused); });
}

void Application::Quit() {
  if (A().quitRequested) return;
  // Set before the callbacks, so a handler that calls Quit again returns above instead of
  // recursing.
  A().quitRequested = true;
  World::ForEachActiveBehaviour([](ScriptBehaviour& b) { World::CallQuit(b); });
}
bool Application::isQuitRequested() { return A().quitRequested; }

// Puts the values back without raising focus or pause events, even when they change, and clears a
// quit request so that Quit can raise its event again.
void Application::Reset() { A() = AppState{}; }

int Screen::sleepTimeout() { return SleepTimeoutValue(); }
void Screen::SetSleepTimeout(int value) { SleepTimeoutValue() = value; }
namespace {
int screenSize[2] = {1920, 1080};
bool safeAreaSet = false;
Rect safeAreaRect;
}  // namespace
int Screen::width() { return screenSize[0]; }
int Screen::height() { return screenSize[1]; }
void Screen::SetResolution(int width, int height) {
  screenSize[0] = width;
  screenSize[1] = height;
}
Rect Screen::safeArea() {
  // Until SetSafeArea is called the area is the full resolution and follows SetResolution;
  // afterwards it stays as set until Reset.
  return safeAreaSet ? safeAreaRect : Rect(0, 0, static_cast<float>(screenSize[0]), static_cast<float>(screenSize[1]));
}
void Screen::SetSafeArea(const Rect& area) {
  safeAreaRect = area;
  safeAreaSet = true;
}
void Screen::Reset() {
  SleepTimeoutValue() = SleepTimeout::SystemSetting;
  // Clearing the flag is enough: the old rectangle stays in memory but is not read while the flag
  // is false.
  safeAreaSet = false;
  SetResolution(1920, 1080);
}

}  // namespace Engine
