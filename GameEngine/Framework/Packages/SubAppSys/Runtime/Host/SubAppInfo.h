// The switch state of the sub-app host and the script entry of a switch: the running sub-app's id (which
// the script loaders, the module records and the per-scene logic read), the one to switch to, the entry
// scene to load after the switch and the capture shown meanwhile.
//
// The fields are plain values any layer may read; the operations run the switch through the scene
// "_ModuleSwitch" and are built with it (GameEngine/Modules/Internal/SubAppSys/Runtime). Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Platform/Async/Task.h"

namespace Engine::Assets {
class Texture2D;
}

namespace Lumeko::SubAppSys {

class SubAppInfo {
 public:
  static constexpr const char* DevModuleKey = "__dev__";
  static inline std::string NextModuleKey;
  // None until the launch sets it.
  static inline std::optional<std::string> CurrentModuleKey;
  // The address loaded after the switch; empty: the new sub-app's chosen entry.
  static inline std::string EntryScene;
  static inline std::shared_ptr<Engine::Assets::Texture2D> ScreenTexture2D;

  // Starts a switch and returns at once: the capture, then "_ModuleSwitch", whose transition does the rest.
  static void LoadModuleAsync(const std::string& nextModuleKey, const std::string& entryScene = "");
  // Waits for the end of the frame, reads the screen into a new RGB24 texture, waits one more frame and
  // stores it in ScreenTexture2D.
  static Engine::Async::Task<> GetCapture();
  // The resKey of a loaded sub-app's chosen entry ("" for any other id); none or "" means the current one.
  static std::string GetEntryScene(const std::optional<std::string>& moduleId = std::nullopt);

  // Back to the start state (tests).
  static void ResetForTests();
};

}  // namespace Lumeko::SubAppSys
