#include "GameEngine/Modules/Internal/Debug/PackageManager/DebugConsoleOptions.h"

#include "Platform/DebugConsole/OptionsRegistry.h"

namespace Lumeko::Modules::Debug {

void DebugConsoleOptions::OnStartup() {
  if (Current) return;  // one container per process
  Current = std::make_shared<DebugConsoleOptions>();
  Engine::DebugConsole::OptionsRegistry::Instance().AddOptionContainer(Current);
}

}  // namespace Lumeko::Modules::Debug
