// The debug console's package page: its container, created and registered once per debug launch.
#pragma once

#include <memory>
#include <vector>

#include "Platform/DebugConsole/OptionContainer.h"
#include "Platform/DebugConsole/OptionDefinition.h"

namespace Lumeko::Modules::Debug {

class DebugConsoleOptions : public Engine::DebugConsole::OptionContainer {
 public:
  static inline std::shared_ptr<DebugConsoleOptions> Current;

  // Creates the container, stores it in Current and registers it with the console.
  static void OnStartup();

  // The per-package buttons the page created last.
  std::vector<Engine::DebugConsole::OptionDefinition> _tempOptions;
  bool _ignoreMD5Check = false;
};

}  // namespace Lumeko::Modules::Debug
