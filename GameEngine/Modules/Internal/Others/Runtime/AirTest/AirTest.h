// The bridge from the UI-automation agent to the scripts' `lk.Cheat.onCommandReceived`.
#pragma once

#include <optional>
#include <string>

namespace Lumeko::Modules {

class AirTest {
 public:
  // Creates the agent when the package holds the marker "airtest.json"; otherwise does nothing.
  static void Startup();
  // Creates the agent when there is none; with `force` an existing one is destroyed first.
  static void Initialize(bool force);
  // Hands one automation command to the scripts.
  static void OnCommandReceived(const std::string& groupName, const std::string& buttonName,
                                const std::optional<std::string>& arg);
};

}  // namespace Lumeko::Modules
