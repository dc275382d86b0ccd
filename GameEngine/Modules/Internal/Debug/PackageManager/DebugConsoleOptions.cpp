#include "GameEngine/Modules/Internal/Debug/PackageManager/DebugConsoleOptions.h"

#include "Platform/DebugConsole/OptionsRegistry.h"

namespace Lumeko::Modules::Debug {

void DebugConsoleOptions::OnStartup() {
  Current = std::make_shared<DebugConsoleOptions>();
  Engine::DebugConsole::OptionsRegistry::Instance().AddOptionContainer(Current);
}

}  // namespace Lumeko::Modules::Debug
