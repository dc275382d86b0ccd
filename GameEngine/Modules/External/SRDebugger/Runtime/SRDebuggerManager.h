// The scripts' facade of the debug console: start it, and add script-defined buttons to it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Platform/DebugConsole/OptionDefinition.h"
#include "Platform/Reflection/Reflect.h"

namespace Lumeko::Modules::SRDebugger {

class SRDebuggerManager {
 public:
  // Starts the debug console (its service the first time; later calls do nothing more).
  static void Init();
  // An action button titled `name` in `category` at `sortPriority` that calls `callback`, added to the
  // running console; the definition is the scripts' handle. Throws std::logic_error before Init.
  static std::shared_ptr<Engine::DebugConsole::OptionDefinition> FromMethod(const std::string& name,
                                                                            std::function<void()> callback,
                                                                            const std::string& category = "Default",
                                                                            int sortPriority = 0);
};

LUMEKO_REFLECTABLE(SRDebuggerManager);

}  // namespace Lumeko::Modules::SRDebugger
