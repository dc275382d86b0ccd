// Typed reads of the values the host keeps in "com.dorava.lumeko.unity.GamePersistHelper".
// Without a host or the class, reads give false, 0, 0, 0 or null (not the caller's default).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/Android/HostClass.h"

namespace Lumeko::Modules::Data {

class GamePersistHelper {
 public:
  static constexpr const char* ClassName = "com.dorava.lumeko.unity.GamePersistHelper";

  static const std::optional<Engine::Android::HostClass>& platformSystemClass();
  static void LookUpHostClass();  // start-up after installing a host, and tests

  static void CallStatic(const std::string& method, const std::vector<Engine::Android::HostValue>& args);
  template <typename T>
  static auto CallStatic(const std::string& method, const std::vector<Engine::Android::HostValue>& args)
      -> decltype(std::declval<Engine::Android::HostClass>().CallStatic<T>(method, args));

  static bool CallStaticForBool(const std::string& key, bool defaultValue);
  static int CallStaticForInt(const std::string& key, int defaultValue);
  static float CallStaticForFloat(const std::string& key, float defaultValue);
  static double CallStaticForDouble(const std::string& key, double defaultValue);
  static std::optional<std::string> CallStaticForString(const std::string& key, const std::string& defaultValue);
};

}  // namespace Lumeko::Modules::Data
