// The two host class handles, the engine-protocol switch and the transports that use them.
//
// Invariants:
//  - Both handles are looked up on first use and kept; an absent handle makes its operations return
//    their default (null text, nothing, or the type's default), as does a run without a host.
//  - Failures the host raises inside a call (HostCallException) reach the caller.
//  - Main thread only; the switch and handles are set at start-up before other requests.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Android/HostClass.h"

namespace Lumeko::Modules::Native {

class NativeAndroid {
 public:
  static constexpr const char* PlatformSystemClassName = "com.lumeko.lkmodule.system.jni.PlatformSystem";
  static constexpr const char* EngineMessageManagerClassName = "com.dorava.lumeko.engine.EngineMessageManager";

  using TextCallback = std::function<void(const std::string&)>;

  // true: protocol URLs go over the engine-message channel.
  static inline bool SupportEngineProtocol = false;
  // The pending answer handlers of the verify dialog and of video playback.
  static inline TextCallback VERIFY_CALLBACK;
  static inline TextCallback PLAY_MOVIE_CALLBACK;

  static const std::optional<Engine::Android::HostClass>& platformSystemClass();
  static const std::optional<Engine::Android::HostClass>& engineMessageManagerClass();
  // Looks both handles up again on the current host (start-up after installing a host, and tests).
  static void LookUpHostClasses();
  // A run without a host (the engine's editor).
  static bool IsEditor();

  // The host's reply text, or null.
  static std::optional<std::string> OpenProtocol(const std::string& url);
  static std::optional<std::string> SendMessage(const std::string& key, const std::string& value);

  static void CallStatic(const std::string& method, const std::vector<Engine::Android::HostValue>& args = {});
  // bool, int, float, double: the type's default when skipped; std::string: nullopt when skipped.
  template <typename T>
  static auto CallStatic(const std::string& method, const std::vector<Engine::Android::HostValue>& args = {})
      -> decltype(std::declval<Engine::Android::HostClass>().CallStatic<T>(method, args)) {
    const auto& cls = platformSystemClass();
    if (IsEditor() || !cls) return {};
    return cls->CallStatic<T>(method, args);
  }

  // Direct calls without a script-visible forward.
  static void ShowToast(const std::string& text);
  static std::optional<std::string> GetAppConfig();
};

}  // namespace Lumeko::Modules::Native
