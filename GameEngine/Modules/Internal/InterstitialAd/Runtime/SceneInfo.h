// Scene changes through the scene "_Interstitial": the pending request (one at a time, a new one
// overwrites it) and the script entry. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Async/Task.h"
#include "Platform/Core/SceneManager.h"

namespace Engine::Assets {
class Texture2D;
}

namespace Lumeko::Modules::Interstitial {

class SceneInfo {
 public:
  static inline std::string nextScenekey;
  static inline Engine::SceneManagement::LoadSceneMode loadMode = Engine::SceneManagement::LoadSceneMode::Single;
  static inline bool activateOnLoad = true;
  static inline std::function<void()> endCallback;
  static inline std::shared_ptr<Engine::Assets::Texture2D> screenTexture2D;
  // The background template shown instead of the capture; none: a capture is taken. Only scripts set it.
  static inline std::optional<std::string> interstitialBgKey;

  // Stores the request, captures the screen unless a background key is set (even an empty one), and
  // loads "_Interstitial"; returns at once.
  static void LoadSceneAsync(const std::string& nextScenekey, Engine::SceneManagement::LoadSceneMode loadMode,
                             bool activateOnLoad, std::function<void()> endCallback);
  static Engine::Async::Task<> GetCapture();

  static void ResetForTests();
};

}  // namespace Lumeko::Modules::Interstitial
